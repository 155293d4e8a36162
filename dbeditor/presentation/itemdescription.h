// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QStringList>

class ItemRow;

/// The item description: lines of text that describe the current item row in words, with labels,
/// units and derived values chosen by the item class (StdMode).
///
/// A rebuild stops at the first field that is missing or not an integer where a rule needs one:
/// the error is thrown as ToolkitError and the lines added before it stay in lines(), as the
/// description list keeps them in the editor. GUI thread only (the evaluator is not reentrant).
class ItemDescription final
{
    Q_DECLARE_TR_FUNCTIONS(ItemDescription)
    Q_DISABLE_COPY_MOVE(ItemDescription)
public:
    /// Describes rows read through `row`, which must outlive this object.
    explicit ItemDescription(const ItemRow &row);

    /// Empties the lines, sets the value register to 0 and adds the description of the row for
    /// the class `stdMode`. Throws ToolkitError (see the class comment).
    void RenderItemDescription(int stdMode);

    /// The lines added so far, in order.
    const QStringList &lines() const { return m_lines; }

    /// The value register of the current rebuild (the weight by count and the use counts).
    double valueRegister() const { return m_register; }

    /// The StdMode of the row as the grid passes it: the field as an integer, 0 when empty.
    static int stdModeOf(const ItemRow &row);

    // The line groups that several classes share.

    /// Appends one line.
    void AddDescriptionLine(const QString &text);
    /// The text of the field `name` of the row.
    QString ItemFieldText(const QString &name) const;
    /// The special-condition line for the need text (none for unknown numbers).
    void DescribeNeed(const QString &needText);
    /// The attached-attribute line for the attribute number `number`.
    void DescribeAttachedAttribute(int number);
    /// Condition, price, stock and colour.
    void DescribeFooter();
    /// The percentage lines of the GOM Value fields and the GEE Element fields.
    void DescribeExtraValues();

private:
    int integerField(const QString &name) const;
    void addField(const QString &label, const QString &field, const QString &unit = QString());
    void addRange(const QString &label, const QString &low, const QString &high);
    void evaluate(const QString &expression);
    QString registerText() const;

    void addWeight();
    void addWeightByCount();
    /// The lines of blood-stone kind 1 to 3, the kind's name after `typeLabel`.
    void addBloodStone(const QString &typeLabel, int kind);
    void addLooks();
    void addDurability();
    void addLevel();
    void addUses();
    void addAnicountIfNotBelowZero(const QString &label);
    void addAttribute(const QString &field);
    void addCombatStats();
    void addArmourStats();

    void describeConsumable(int stdMode);
    void describeEquipment(int stdMode);

    const ItemRow &m_row;
    QStringList m_lines;
    double m_register = 0;
};
