// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/tablelayouts.h"

#include "data/databasefile.h"
#include "data/paradox/paradoxtable.h"
#include "data/tabledescriptor.h"

namespace TableLayouts {

namespace {

/// A compact field list: "Name:A30", "Idx:I", "Ac:N", "StdMode:S".
QList<Field> fieldsFrom(const QStringList &specs)
{
    QList<Field> fields;
    fields.reserve(specs.size());
    for (const QString &spec : specs) {
        const qsizetype colon = spec.indexOf(u':');
        Field f;
        f.name = spec.left(colon);
        const QChar letter = spec.at(colon + 1);
        if (letter == u'A') {
            f.type = FieldType::Alpha;
            f.size = spec.mid(colon + 2).toInt();
        } else {
            f.type = letter == u'S' ? FieldType::Short
                : letter == u'I'    ? FieldType::Long
                                    : FieldType::Number;
            f.required = true;
        }
        fields << f;
    }
    return fields;
}

QStringList numbered(const QString &prefix, int from, int to, const QString &type)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << prefix + QString::number(i) + u':' + type;
    return out;
}

QStringList stdItems(Engine engine)
{
    const bool gee = engine == Engine::Gee;
    const QString wide = gee ? QStringLiteral("N") : QStringLiteral("I");
    QStringList specs = {
        QStringLiteral("Idx:I"),
        QStringLiteral("Name:A30"),
        QStringLiteral("StdMode:S"),
        QStringLiteral("Shape:S"),
        QStringLiteral("Weight:S"),
        QStringLiteral("Anicount:S"),
        QStringLiteral("Source:S"),
        QStringLiteral("Reserved:S"),
        QStringLiteral("Looks:") + wide,
        QStringLiteral("DuraMax:") + wide,
    };
    for (const char *name : {"Ac", "Ac2", "Mac", "Mac2", "Dc", "Dc2", "Mc", "Mc2", "Sc", "Sc2"})
        specs << QLatin1String(name) + QLatin1String(":N");
    specs << QStringLiteral("Need:I") << QStringLiteral("NeedLevel:I") << QStringLiteral("Price:I")
          << QStringLiteral("Stock:I") << QStringLiteral("Color:S") << QStringLiteral("OverLap:S")
          << QStringLiteral("HP:N") << QStringLiteral("MP:N");
    if (gee) {
        specs << QStringLiteral("Light:N") << QStringLiteral("Horse:N")
              << numbered(QStringLiteral("Expand"), 1, 5, QStringLiteral("I"))
              << QStringLiteral("InsuranceCurrency:I") << QStringLiteral("InsuranceGold:I")
              << QStringLiteral("Element:I")
              << numbered(QStringLiteral("Element"), 1, 20, QStringLiteral("S"));
    } else {
        specs << QStringLiteral("Job:I")
              << numbered(QStringLiteral("Value"), 1, 30, QStringLiteral("N"))
              << QStringLiteral("InsuranceGold:N") << QStringLiteral("InsuranceCurrency:N");
    }
    return specs;
}

QStringList monster(Engine engine)
{
    QStringList specs = {
        QStringLiteral("Name:A30"),
        QStringLiteral("Race:S"),
        QStringLiteral("RaceImg:S"),
        QStringLiteral("Appr:S"),
        QStringLiteral("Lvl:I"),
        QStringLiteral("Undead:S"),
        QStringLiteral("CoolEye:S"),
        QStringLiteral("Exp:N"),
        QStringLiteral("HP:N"),
        QStringLiteral("MP:N"),
        QStringLiteral("Ac:N"),
        QStringLiteral("MAC:N"),
        QStringLiteral("DC:N"),
        QStringLiteral("DCMAX:N"),
        QStringLiteral("MC:N"),
        QStringLiteral("SC:N"),
        QStringLiteral("SPEED:I"),
        QStringLiteral("HIT:I"),
        QStringLiteral("WALK_SPD:I"),
        QStringLiteral("WalkStep:I"),
        QStringLiteral("WalkWait:I"),
        QStringLiteral("ATTACK_SPD:I"),
    };
    if (engine == Engine::Gee)
        specs << QStringLiteral("AttackState:I") << QStringLiteral("AttackSource:I");
    return specs;
}

QStringList magic(Engine engine)
{
    const bool gee = engine == Engine::Gee;
    const QString wide = gee ? QStringLiteral("N") : QStringLiteral("I");
    QStringList specs = {
        QStringLiteral("MagID:I"),
        QStringLiteral("MagName:A30"),
        QStringLiteral("EffectType:S"),
        QStringLiteral("Effect:S"),
        QStringLiteral("Spell:") + wide,
        QStringLiteral("Power:N"),
        QStringLiteral("MaxPower:N"),
        QStringLiteral("DefSpell:N"),
        QStringLiteral("DefPower:N"),
        QStringLiteral("DefMaxPower:N"),
        QStringLiteral("Job:S"),
    };
    for (int level = 1; level <= 15; ++level) {
        specs << QStringLiteral("NeedL%1:").arg(level) + wide
              << QStringLiteral("L%1Train:").arg(level) + wide;
    }
    specs << QStringLiteral("Delay:") + wide
          << (gee ? QStringLiteral("Descr:A18") : QStringLiteral("Descr:A30"))
          << QStringLiteral("MaxTrainLv:S");
    if (gee)
        specs << QStringLiteral("CanUpgrade:N") << QStringLiteral("MaxUpgradeLv:N");
    return specs;
}

} // namespace

QStringList tableNames()
{
    QStringList names;
    for (TableId table : allTables)
        names << describe(table).tableName;
    return names;
}

QList<Field> paradoxFields(Engine engine, const QString &table)
{
    if (table.compare(QLatin1String("StdItems"), Qt::CaseInsensitive) == 0)
        return fieldsFrom(stdItems(engine));
    if (table.compare(QLatin1String("Monster"), Qt::CaseInsensitive) == 0)
        return fieldsFrom(monster(engine));
    if (table.compare(QLatin1String("Magic"), Qt::CaseInsensitive) == 0)
        return fieldsFrom(magic(engine));
    return {};
}

QString createStatement(Engine engine, const QString &table)
{
    const bool gee = engine == Engine::Gee;
    const QString text = gee ? QStringLiteral("string(30)") : QStringLiteral("Char(30)");
    const QString number = gee ? QStringLiteral("integer") : QStringLiteral("int");
    QStringList columns;
    for (const Field &f : paradoxFields(engine, table))
        columns << f.name + u' ' + (f.type == FieldType::Alpha ? text : number);
    return QStringLiteral("Create table ") + table + u'(' + columns.join(u',') + u')';
}

void createParadoxTable(Engine engine, const QString &table, const QString &path)
{
    Paradox::createTable(path, table, paradoxFields(engine, table));
}

void createSqlTable(Engine engine, const QString &table, DatabaseFile &file)
{
    file.execute(createStatement(engine, table));
}

} // namespace TableLayouts
