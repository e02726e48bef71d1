// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The toolkit's floor: what any Qt Widgets program with a window of
// Termika's client size and one focused line edit needs to start.
#include <QApplication>
#include <QLineEdit>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(549, 406);
    window.setWindowTitle(QStringLiteral("Boden"));
    auto *edit = new QLineEdit(&window);
    edit->setGeometry(216, 24, 233, 28);
    window.show();
    // Focused for real: without a window manager only an active window
    // routes keys through the input method, as a desktop's window does.
    window.activateWindow();
    edit->setFocus();
    return QApplication::exec();
}
