// SPDX-License-Identifier: GPL-3.0-or-later
#include "health/healthcheck.h"

#include "common/systemerror.h"
#include "data/tabledescriptor.h"
#include "exchange/droplistfile.h"
#include "health/droplistcheck.h"
#include "health/healthkinds.h"
#include "health/idxsequencecheck.h"
#include "health/stdmodecheck.h"
#include "health/textfieldcheck.h"
#include "health/uniquevaluecheck.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <memory>
#include <vector>

namespace HealthCheck {

namespace {

using Checks = std::vector<std::unique_ptr<RowCheck>>;

// Counts rows and drop lists together, so one position runs through the whole check. It refers to
// the caller's function, which must outlive it.
struct Progress
{
    const std::function<void(qint64, qint64)> &report;
    qint64 done = 0;
    qint64 total = 0;

    void step()
    {
        ++done;
        // `total` rests on row counts taken beforehand. If a table yields more rows than that, the
        // total grows with the position: the fifth step of an expected four reports 5 of 5. An
        // empty function is not called.
        if (report)
            report(done, std::max(done, total));
    }
};

/// What one table's pass does besides its checks: collect the texts of one field.
struct NameCollection
{
    int field = -1;
    bool folded = false;
    // Null when nothing is collected; `field` is then not used.
    QSet<QString> *names = nullptr;
};

// One reading of one table, shared by its checks. Checks and the collection are set up first, then
// run reads the rows once and hands each row to every check. The table and the kinds are held by
// reference and must outlive the pass.
class TablePass final
{
public:
    TablePass(const HealthTable &table, const QString &place, const QSet<QString> &kinds)
        : m_table(table)
        , m_place(place)
        , m_kinds(kinds)
    {
    }

    bool wants(const char16_t *kind) const { return m_kinds.contains(QString::fromUtf16(kind)); }
    int field(const char *name) const
    {
        return healthFieldIndex(m_table.fields, QLatin1String(name));
    }

    /// The checks every table gets: its text fields, and the name that must not repeat
    /// (within `scope` when that field is there).
    void addCommon(const char *nameField, int scope = -1)
    {
        // One check serves both kinds, so the text fields are gone through once per row even when
        // both are wanted.
        if (wants(HealthKinds::textTooLong) || wants(HealthKinds::textNotGbk))
            m_checks.push_back(std::make_unique<TextFieldCheck>(m_place, m_table.fields,
                wants(HealthKinds::textTooLong), wants(HealthKinds::textNotGbk)));
        addUnique(HealthKinds::duplicateName, {field(nameField), -1, scope});
    }

    // Adds nothing when the kind is not wanted or the table lacks the field, which field() reports
    // as a negative index. Callers can therefore pass its result unchecked.
    void addUnique(const char16_t *kind, UniqueValueCheck::Columns columns)
    {
        if (wants(kind) && columns.value >= 0)
            m_checks.push_back(std::make_unique<UniqueValueCheck>(
                QString::fromUtf16(kind), m_place, m_table.fields, columns));
    }

    void add(std::unique_ptr<RowCheck> check) { m_checks.push_back(std::move(check)); }

    // There is one slot, so a second call would replace the first. `names` is filled during run
    // and must stay in place until then.
    void collect(int index, QSet<QString> &names, bool folded)
    {
        if (index >= 0)
            m_collection = {index, folded, &names};
    }
    /// As collect, making `names` only when the table has the field: a check against a table
    /// without names cannot be made.
    void collect(int index, std::optional<QSet<QString>> &names, bool folded)
    {
        // The set exists from here on even if no row follows. A table with the field but no names
        // thus counts as one in which every name is unknown, unlike a table that was not given.
        if (index >= 0)
            collect(index, names.emplace(), folded);
    }

    void run(QList<HealthFinding> &out, Progress &progress)
    {
        QList<int> wanted;
        for (const auto &check : m_checks)
            wanted += check->fields();
        if (m_collection.names)
            wanted << m_collection.field;
        // Several checks may ask for the same field. unique removes only neighbours, so the sort
        // has to come first: 3, 1, 3 becomes 1, 3.
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        // No check and no collection needs a field, so the table is not read at all.
        if (wanted.isEmpty())
            return;
        const FieldType nameType
            = m_collection.names ? m_table.fields.at(m_collection.field).type : FieldType::Text;
        qint64 position = 0;
        m_table.read(wanted, [&](const QList<QVariant> &values, qint64) {
            // Counted from 1 in reading order; this is the row number the checks receive.
            ++position;
            for (const auto &check : m_checks)
                check->check(values, position, out);
            if (m_collection.names) {
                // `values` is indexed by the table's field index, not by the place in `wanted`.
                const QString name = valueText(values.at(m_collection.field), nameType);
                // Rows without a name are left out, so an empty text never counts as a known name.
                if (!name.isEmpty())
                    m_collection.names->insert(m_collection.folded ? name.toCaseFolded() : name);
            }
            progress.step();
        });
    }

private:
    const HealthTable &m_table;
    QString m_place;
    const QSet<QString> &m_kinds;
    Checks m_checks;
    NameCollection m_collection;
};

// `error` is set only when the file cannot be opened. An empty list also gives empty bytes, so the
// caller has to test `error` to tell the two apart.
QByteArray readList(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = SystemError::explained(file.errorString());
        return {};
    }
    return file.readAll();
}

} // namespace

// The tables go first because their passes gather the names that the drop lists are then compared
// with. A table that was not given is skipped, and its name set stays unset, which leaves out the
// matching drop list check.
Report run(const Input &input)
{
    QSet<QString> kinds;
    // No kinds named means all of them.
    for (const QString &kind : input.kinds.isEmpty() ? HealthKinds::all() : input.kinds)
        kinds.insert(kind);
    const auto wants
        = [&kinds](const char16_t *kind) { return kinds.contains(QString::fromUtf16(kind)); };
    const bool dropKinds = std::any_of(kinds.cbegin(), kinds.cend(),
        [](const QString &kind) { return kind.startsWith(QLatin1String("drop-")); });

    Report report;
    QStringList lists;
    if (dropKinds && !input.serverRoot.isEmpty()) {
        const QString folder = DropListFile::folderOf(input.serverRoot);
        // Without the folder there are no lists to check; this is not a finding, and the report's
        // folder stays empty.
        if (QFileInfo(folder).isDir()) {
            report.dropListFolder = folder;
            lists = DropListCheck::files(folder);
        }
    }

    Progress progress {input.progress};
    // Three lists, 100 items and 20 monsters make 123 steps. A row count of zero or less adds
    // nothing.
    progress.total = lists.size();
    for (const auto *table : {&input.items, &input.monsters, &input.skills}) {
        if (*table && (*table)->rowCount > 0)
            progress.total += (*table)->rowCount;
    }

    DropListCheck::Names names;
    QList<HealthFinding> &out = report.findings;
    if (input.items) {
        TablePass pass(*input.items, describe(TableId::Items).tableName, kinds);
        pass.addCommon("Name");
        const int idx = pass.field("Idx");
        if ((wants(HealthKinds::idxRepeat) || wants(HealthKinds::idxOrder)) && idx >= 0)
            pass.add(std::make_unique<IdxSequenceCheck>(describe(TableId::Items).tableName,
                input.items->fields.at(idx), idx, wants(HealthKinds::idxRepeat),
                wants(HealthKinds::idxOrder)));
        const int stdMode = pass.field("StdMode");
        if (wants(HealthKinds::unknownStdMode) && stdMode >= 0)
            pass.add(std::make_unique<StdModeCheck>(describe(TableId::Items).tableName,
                input.items->fields.at(stdMode), stdMode, input.catalogue));
        // Names are kept only when a list will be compared with them. Items are compared exactly,
        // so they are not folded.
        if (wants(HealthKinds::dropUnknownItem) && !lists.isEmpty())
            pass.collect(pass.field("Name"), names.items, false);
        pass.run(out, progress);
    }
    if (input.monsters) {
        TablePass pass(*input.monsters, describe(TableId::Monsters).tableName, kinds);
        pass.addCommon("Name");
        // Folded, because checkFile folds the file's name before looking it up.
        if (wants(HealthKinds::dropUnknownMonster) && !lists.isEmpty())
            pass.collect(pass.field("Name"), names.foldedMonsters, true);
        pass.run(out, progress);
    }
    if (input.skills) {
        TablePass pass(*input.skills, describe(TableId::Skills).tableName, kinds);
        // GEE servers keep their heroes' skills ("英雄") and the variants ("怒之", "静之") under
        // the player skills' MagID and names, told apart by Descr, which the server looks
        // them up with.
        const int scope = pass.field("Descr");
        pass.addCommon("MagName", scope);
        pass.addUnique(
            HealthKinds::duplicateMagId, {pass.field("MagID"), pass.field("MagName"), scope});
        // Tied to the unknown item kind, since skill names serve only to explain such a finding.
        if (wants(HealthKinds::dropUnknownItem) && !lists.isEmpty())
            pass.collect(pass.field("MagName"), names.skills, false);
        pass.run(out, progress);
    }

    // The passes write into `names` through pointers, so it can be moved away only after the last
    // of them has run.
    DropListCheck drops(std::move(names), kinds);
    for (const QString &name : std::as_const(lists)) {
        QString error;
        const QByteArray bytes = readList(report.dropListFolder + u'/' + name, error);
        if (!error.isEmpty()) {
            if (wants(HealthKinds::dropUnreadable))
                out.append({QString::fromUtf16(HealthKinds::dropUnreadable), name, 0, QString(),
                    QString(),
                    QCoreApplication::translate("HealthCheck", "无法读取爆率文件：%1").arg(error)});
        } else {
            drops.checkFile(name, bytes, out);
        }
        progress.step();
    }

    // Groups the findings by kind. The stable sort keeps the order of discovery within a kind, so
    // a kind found in several tables lists items before monsters and skills, and drop list
    // findings stay in file name and line order.
    std::stable_sort(out.begin(), out.end(), [](const HealthFinding &a, const HealthFinding &b) {
        return HealthKinds::order(a.kind) < HealthKinds::order(b.kind);
    });
    return report;
}

} // namespace HealthCheck
