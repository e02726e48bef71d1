// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

namespace rt {

// A window of the program. The runtime creates it, runs Form_Initialize
// once before it is first shown, shows it and runs Form_Activate once,
// right after. Unloading it ends the program.
class Form : public QWidget
{
    Q_OBJECT

public:
    explicit Form(QWidget *parent = nullptr);
    ~Form() override;

    void load();
    bool isUnloaded() const { return m_unloaded; }
    bool isActivated() const { return m_activated; }

    void setCaption(const QString &caption);
    void unload();

    static void unloadAll();

protected:
    virtual void Form_Initialize() {}
    virtual void Form_Activate() {}
    // Closing through the frame (close box, window menu, the desktop's close
    // keystroke). The default unloads at once.
    virtual void Form_QueryUnload() { unload(); }

    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void activateOnce();
    void fitToScreen();

    bool m_unloaded = false;
    bool m_activated = false;
};

} // namespace rt
