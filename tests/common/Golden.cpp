#include "Golden.h"
#include "TestUtil.h"
#include "core/Report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace golden {

QString path(const QString &name)
{
    return sourcePath(QStringLiteral("tests/golden/") + name + QStringLiteral(".tsv"));
}

QString encodeRow(const QStringList &cells)
{
    QStringList out;
    out.reserve(cells.size());
    for (const QString &c : cells) {
        QString e;
        e.reserve(c.size());
        for (QChar ch : c) {
            if (ch == u'\\')
                e += QStringLiteral("\\\\");
            else if (ch == u'\t')
                e += QStringLiteral("\\t");
            else if (ch == u'\n')
                e += QStringLiteral("\\n");
            else
                e += ch;
        }
        out << e;
    }
    return out.join(u'\t');
}

QStringList decodeRow(const QString &line)
{
    QStringList cells;
    QString cur;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        if (ch == u'\t') {
            cells << cur;
            cur.clear();
        } else if (ch == u'\\' && i + 1 < line.size()) {
            const QChar n = line.at(++i);
            cur += n == u't' ? QChar(u'\t') : n == u'n' ? QChar(u'\n') : n;
        } else {
            cur += ch;
        }
    }
    cells << cur;
    return cells;
}

QString compare(const QString &name, const QVector<QStringList> &rows)
{
    const QString file = path(name);
    if (qEnvironmentVariableIntValue("QRX_REGENERATE_GOLDEN") == 1) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("cannot write %1").arg(file);
        QTextStream out(&f);
        out.setEncoding(QStringConverter::Utf8);
        for (const QStringList &r : rows)
            out << encodeRow(r) << '\n';
        return QString();
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("no reference file %1 (run with QRX_REGENERATE_GOLDEN=1 to write it)").arg(file);
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    QVector<QStringList> expected;
    while (!in.atEnd())
        expected << decodeRow(in.readLine());
    const qsizetype n = qMax(expected.size(), rows.size());
    for (qsizetype r = 0; r < n; ++r) {
        if (r >= expected.size())
            return QStringLiteral("%1: row %2 is extra: %3").arg(name).arg(r + 1).arg(encodeRow(rows[r]));
        if (r >= rows.size())
            return QStringLiteral("%1: row %2 is missing: %3").arg(name).arg(r + 1).arg(encodeRow(expected[r]));
        const QStringList &e = expected[r];
        const QStringList &a = rows[r];
        const qsizetype m = qMax(e.size(), a.size());
        for (qsizetype c = 0; c < m; ++c) {
            const QString ev = e.value(c), av = a.value(c);
            if (ev != av || (c >= e.size()) != (c >= a.size()))
                return QStringLiteral("%1: row %2, cell %3: expected \"%4\", got \"%5\"")
                    .arg(name).arg(r + 1).arg(c + 1).arg(ev, av);
        }
    }
    return QString();
}

namespace {
QString hex(const ReportColour &c) { return QStringLiteral("%1").arg(c.rgb, 6, 16, QChar(u'0')).toUpper(); }
} // namespace

QVector<QStringList> reportRows(const ReportSource &report)
{
    QVector<QStringList> out;
    for (const QVector<ReportHeading> &hr : report.layout().headingRows) {
        QStringList line;
        for (const ReportHeading &h : hr)
            line << (h.rowSpan != 1 || h.colSpan != 1 ? h.text + QStringLiteral("|span=%1x%2").arg(h.rowSpan).arg(h.colSpan)
                                                     : h.text);
        out << line;
    }
    for (int r = 0; r < report.rowCount(); ++r) {
        const ReportRow &row = report.row(r);
        QStringList line;
        for (const ReportCell &c : row.cells) {
            QStringList style;
            if (c.bold)
                style << QStringLiteral("b");
            if (c.foreground.set)
                style << QStringLiteral("fg=") + hex(c.foreground);
            if (c.background.set)
                style << QStringLiteral("bg=") + hex(c.background);
            if (c.rowSpan != 1 || c.colSpan != 1)
                style << QStringLiteral("span=%1x%2").arg(c.rowSpan).arg(c.colSpan);
            line << (style.isEmpty() ? c.displayText() : c.displayText() + u'{' + style.join(u',') + u'}');
        }
        if (row.lineBelow.set) {
            // A line across part of the row names its columns, counted from 1.
            const QString cols = row.lineFrom != 0 || row.lineTo >= 0
                                     ? QStringLiteral(",cols=%1-%2").arg(row.lineFrom + 1).arg(
                                           row.lineTo >= 0 ? row.lineTo + 1 : report.layout().columnCount())
                                     : QString();
            line << QStringLiteral("{line=") + hex(row.lineBelow) + cols + u'}';
        }
        out << line;
    }
    return out;
}

} // namespace golden
