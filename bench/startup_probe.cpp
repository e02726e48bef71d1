// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Timing marks for the start-up benchmark. The script preloads this library
// into the program it measures (LD_PRELOAD), so that neither Termika nor the
// floor carries any benchmark code. Every mark is a line on standard error:
//   startup-probe <mark> <CLOCK_MONOTONIC in ns> <detail or -1> <RSS in KiB>
// The mark "key" is the moment the first key event reaches the line edit
// that holds the window's focus, "typed" the moment it has landed there; the
// probe then ends the event loop, so that peak memory and CPU time cover
// the way to the first key. The loop still finishes what it was doing, and
// that can be milliseconds of further events (a repaint, the next key); the
// line "peak" gives, as its last field, the most memory held until "typed".
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

long long nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Resident memory now, in KiB.
long residentKib()
{
    long pages = 0;
    long resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The most the process has held resident so far, in KiB: wait4's peak
// counts the end of the run as well.
long highWaterKib()
{
    long kib = 0;
    if (FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmHWM: %ld", &kib) == 1)
                break;
        std::fclose(status);
    }
    return kib;
}

void mark(const char *name, long long ns, int detail = -1)
{
    std::fprintf(stderr, "startup-probe %s %lld %d %ld\n", name, ns, detail, residentKib());
    std::fflush(stderr);
}

class Probe : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (!m_shown && isTopLevel(watched)) {
                m_shown = true;
                mark("show", nowNs());
            }
            break;
        case QEvent::Paint:
            if (!m_painted && isTopLevel(watched)) {
                m_painted = true;
                mark("paint", nowNs());
                // Runs once the first frame has been painted and flushed.
                QTimer::singleShot(0, qApp, [] { mark("painted", nowNs()); });
            }
            break;
        case QEvent::KeyPress:
            if (!m_keyed) {
                auto *edit = qobject_cast<QLineEdit *>(watched);
                // Without a window manager the window never becomes active,
                // yet the key goes to its focus widget all the same.
                if (edit && edit == edit->window()->focusWidget()) {
                    m_keyed = true;
                    const long long at = nowNs();
                    // The list's entry count shows that the file was loaded
                    // and the list filled before the key arrived.
                    const auto lists = edit->window()->findChildren<QListWidget *>();
                    mark("key", at, lists.isEmpty() ? 0 : lists.first()->count());
                    // The text shows that the key landed in the box.
                    QTimer::singleShot(0, qApp, [edit] {
                        mark("typed", nowNs(), int(edit->text().size()));
                        std::fprintf(stderr, "startup-probe peak %lld -1 %ld\n", nowNs(), highWaterKib());
                        QCoreApplication::exit(0);
                    });
                }
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    static bool isTopLevel(QObject *object)
    {
        auto *widget = qobject_cast<QWidget *>(object);
        return widget && widget->isWindow();
    }

    bool m_shown = false;
    bool m_painted = false;
    bool m_keyed = false;
};

void installProbe()
{
    mark("qapp", nowNs());
    qApp->installEventFilter(new Probe);
    QTimer::singleShot(0, qApp, [] { mark("loop", nowNs()); });
}

__attribute__((constructor)) void loaded()
{
    mark("loaded", nowNs());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
