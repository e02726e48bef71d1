// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The start's recognition of a rewrite in place cut short
// (rt::leftByCutRewrite), over old contents, new contents and a file.
//
// The input is split into the old contents, the new ones and a script. The
// script plays a rewrite of the old contents into the new ones on a disk
// that keeps any of a write's sectors, its new size before or after its
// bytes, and a truncation before the write ahead of it; then, as often as
// the script says, a put-back of the old contents cut short the same way.
// Every file so made must be recognised. The same file with one byte that
// is neither old nor new there (nor a zero where a size may have grown) must not be,
// and the rest of the input, taken as a file, must be judged without a
// fault.

#include "cut_rewrite_check.h"

#include "cut_rewrite.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>

namespace {

class Script
{
public:
    Script(const std::uint8_t *data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::size_t number(std::size_t below)
    {
        const std::size_t low = byte();
        const std::size_t high = byte();
        return below == 0 ? 0 : (low | high << 8) % below;
    }
    bool flag() { return byte() & 1; }
    QByteArray bytes(std::size_t count)
    {
        count = std::min(count, m_size - m_at);
        const QByteArray taken(reinterpret_cast<const char *>(m_data + m_at), qsizetype(count));
        m_at += count;
        return taken;
    }
    std::size_t left() const { return m_size - m_at; }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// A write of the bytes at offset 0 and the truncation to their size after
// it, kept in part: each sector or not, the size at the old end, at the
// write's end or cut between, the truncation kept or not, or the file cut
// short, though never below the floor: neither a rewrite nor a put-back
// makes the file shorter than the shorter of the old and the new contents.
QByteArray cutWrite(const QByteArray &file, const QByteArray &bytes, qsizetype floor, Script &script)
{
    QByteArray result = file;
    const qsizetype sector = qsizetype(1 + script.number(64));
    const qsizetype end = std::max(file.size(), qsizetype(script.number(std::size_t(bytes.size()) + 1)));
    if (result.size() < end)
        result.append(QByteArray(end - result.size(), '\0'));
    for (qsizetype at = 0; at < bytes.size(); at += sector) {
        if (!script.flag())
            continue;
        const qsizetype upTo = std::min({at + sector, bytes.size(), result.size()});
        for (qsizetype i = at; i < upTo; ++i)
            result[i] = bytes.at(i);
    }
    if (script.flag())
        result.truncate(std::min(result.size(), bytes.size()));
    else if (script.flag() && result.size() > floor)
        result.truncate(floor + qsizetype(script.number(std::size_t(result.size() - floor) + 1)));
    return result;
}

QString fault(const char *what, const QByteArray &now, const QByteArray &old, const QByteArray &written)
{
    return QStringLiteral("%1: file %2 bytes, old %3, new %4")
        .arg(QLatin1String(what))
        .arg(now.size())
        .arg(old.size())
        .arg(written.size());
}

} // namespace

QString cutRewriteFault(const QByteArray &input)
{
    Script script(reinterpret_cast<const std::uint8_t *>(input.constData()), std::size_t(input.size()));
    const std::size_t oldSize = script.number(4096);
    const std::size_t newSize = script.number(4096);
    const QByteArray old = script.bytes(oldSize);
    const QByteArray written = script.bytes(newSize);

    const qsizetype floor = std::min(old.size(), written.size());
    QByteArray now = cutWrite(old, written, floor, script);
    for (int putBacks = script.byte() % 3; putBacks > 0; --putBacks)
        now = cutWrite(now, old, floor, script);
    if (!rt::leftByCutRewrite(now, old, written))
        return fault("a file that a cut rewrite leaves is not recognised", now, old, written);

    if (!now.isEmpty()) {
        const qsizetype at = qsizetype(script.number(std::size_t(now.size())));
        const char forbidden[] = {at < old.size() ? old.at(at) : '\0', at < written.size() ? written.at(at) : '\0',
                                  '\0'};
        char other = char(script.byte());
        while (other == forbidden[0] || other == forbidden[1] || (at >= floor && other == forbidden[2]))
            ++other;
        QByteArray foreign = now;
        foreign[at] = other;
        if (rt::leftByCutRewrite(foreign, old, written))
            return fault("a file with a byte of neither is taken for a cut rewrite", foreign, old, written);
    }

    rt::leftByCutRewrite(script.bytes(script.left()), old, written);
    return QString();
}
