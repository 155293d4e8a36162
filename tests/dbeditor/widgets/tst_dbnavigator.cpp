// SPDX-License-Identifier: GPL-3.0-or-later
#include "../../support/promptrecorder.h"
#include "testtable.h"
#include "widgets/dbnavigator.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using Button = DbNavigator::Button;

// Exercises a DbNavigator bound to a TestTable's dataset and checks that enabled buttons, the
// effect of a press and the emitted signals agree. Button order carries most of the tests: one
// index from 0 to 9 serves as child position, character in the mask and value of the Button enum.
// Presses go through click(), whose result tells whether the action was carried out, or through
// real mouse clicks. Tests that delete install a PromptRecorder first, so that the question is
// answered without a box on the screen.
class TestDbNavigator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hintsInOrder();
    void enablement_data();
    void enablement();
    void clicksDriveDataset_data();
    void clicksDriveDataset();
    void refreshReadsStorage();
    void refusalIsReported();
    void followsDatasetChanges();
    void deleteAsksFirst_data();
    void deleteAsksFirst();

private:
    // Relies on Qt returning children in the order they were added. The direct-children option
    // keeps out tool buttons nested in other widgets, which would shift the indices.
    static QList<QToolButton *> buttons(const DbNavigator &navigator)
    {
        return navigator.findChildren<QToolButton *>(Qt::FindDirectChildrenOnly);
    }
    /// The enabled buttons as a string of 0 and 1, first to refresh.
    static QString enabledMask(const DbNavigator &navigator)
    {
        // Built from the widgets' own isEnabled(), not from isButtonEnabled(), so that
        // enablement() can hold one against the other.
        QString mask;
        for (const QToolButton *button : buttons(navigator))
            mask += button->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return mask;
    }
};

void TestDbNavigator::hintsInOrder()
{
    DbNavigator navigator;
    QStringList hints;
    for (const QToolButton *button : buttons(navigator))
        hints << button->toolTip();
    // The tooltips tell the buttons apart, so this list fixes the order that the masks and mouse
    // presses elsewhere depend on. The comparison is exact: the trailing spaces in some hints
    // count.
    const QStringList expected = {"转到首行记录", "上一条记录 ", "下一个记录 ", "转到尾行记录 ",
        "插入新记录 ", "删除所选记录 ", "编辑所选记录 ", "确认修改", "取消修改 ", "刷新"};
    QCOMPARE(hints, expected);
    // Unbound, nothing can be done.
    QCOMPARE(enabledMask(navigator), QStringLiteral("0000000000"));
}

void TestDbNavigator::enablement_data()
{
    // The setup column names one click made before the mask is read; empty means the dataset stays
    // on its first row.
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>(
        "mask"); // first prior next last insert delete edit post cancel refresh
    QTest::newRow("first row") << 3 << false << ""
                               << "0011111001";
    // One step from row 1 of 3 lands on row 2, with rows on both sides: 1111 for the moves, 111
    // for insert, delete and edit, 00 for post and cancel, 1 for refresh.
    QTest::newRow("middle row") << 3 << false << "next"
                                << "1111111001";
    QTest::newRow("last row") << 3 << false << "last"
                              << "1100111001";
    // The only row is first and last at once, so all four moves are off.
    QTest::newRow("single row") << 1 << false << ""
                                << "0000111001";
    // An open edit on row 1 turns edit off and post and cancel on. Next, last, insert, delete and
    // refresh stay available.
    QTest::newRow("editing") << 3 << false << "edit"
                             << "0011110111";
    QTest::newRow("inserting") << 3 << false << "insert"
                               << "0011110111";
    // Without a row there is nothing to move to, delete or edit; only insert and refresh remain.
    QTest::newRow("empty table") << 0 << false << ""
                                 << "0000100001";
    // Read-only switches off the five editing buttons, even on a middle row, and leaves moving and
    // refresh.
    QTest::newRow("read only") << 3 << true << "next"
                               << "1111000001";
}

void TestDbNavigator::enablement()
{
    QFETCH(int, rows);
    QFETCH(bool, readOnly);
    QFETCH(QString, setup);
    QFETCH(QString, mask);
    TestTable table(rows, 0, readOnly);
    DbNavigator navigator;
    navigator.setDataset(table.dataset.get());
    // The setup clicks must return true, so they also require that the button was enabled on the
    // first row.
    if (setup == QLatin1String("next"))
        QVERIFY(navigator.click(Button::Next));
    else if (setup == QLatin1String("last"))
        QVERIFY(navigator.click(Button::Last));
    else if (setup == QLatin1String("edit"))
        QVERIFY(navigator.click(Button::Edit));
    else if (setup == QLatin1String("insert"))
        QVERIFY(navigator.click(Button::Insert));
    QCOMPARE(enabledMask(navigator), mask);
    // Asks the navigator by enum value what the mask said by position; a Button value out of step
    // with the child order fails here.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(navigator.isButtonEnabled(Button(i)), mask.at(i) == QLatin1Char('1'));
}

void TestDbNavigator::clicksDriveDataset_data()
{
    QTest::addColumn<QList<int>>("presses"); // button indices, clicked with the mouse
    QTest::addColumn<int>("recNo");
    QTest::addColumn<int>("count");
    QTest::addColumn<Dataset::State>("state");
    QTest::addColumn<QStringList>("stored");
    // Presses are kept as plain ints because the test uses them directly as indices into the
    // button list.
    const auto b = [](Button button) { return int(button); };
    QTest::newRow("next") << QList<int> {b(Button::Next)} << 2 << 4 << Dataset::State::Browse
                          << QStringList {};
    // Four rows: last goes to record 4, prior back to 3. Record numbers start at 1.
    QTest::newRow("last, prior") << QList<int> {b(Button::Last), b(Button::Prior)} << 3 << 4
                                 << Dataset::State::Browse << QStringList {};
    QTest::newRow("last, first") << QList<int> {b(Button::Last), b(Button::First)} << 1 << 4
                                 << Dataset::State::Browse << QStringList {};
    // The new record takes the current place, so recNo stays 2, and it counts before it is posted:
    // 4 + 1 = 5.
    QTest::newRow("insert") << QList<int> {b(Button::Next), b(Button::Insert)} << 2 << 5
                            << Dataset::State::Insert << QStringList {};
    QTest::newRow("insert, cancel") << QList<int> {b(Button::Insert), b(Button::Cancel)} << 1 << 4
                                    << Dataset::State::Browse << QStringList {};
    QTest::newRow("edit") << QList<int> {b(Button::Edit)} << 1 << 4 << Dataset::State::Edit
                          << QStringList {};
    // Posting an edit that changed no field returns to browsing without a write, hence the empty
    // log.
    QTest::newRow("edit, post unchanged") << QList<int> {b(Button::Edit), b(Button::Post)} << 1 << 4
                                          << Dataset::State::Browse << QStringList {};
    // Record 2 is logged as "delete 1" because the storage counts rows from 0. The following row
    // moves up, so recNo remains 2 while the count drops to 3.
    QTest::newRow("delete") << QList<int> {b(Button::Next), b(Button::Delete)} << 2 << 3
                            << Dataset::State::Browse << QStringList {"delete 1"};
}

void TestDbNavigator::clicksDriveDataset()
{
    QFETCH(QList<int>, presses);
    QFETCH(int, recNo);
    QFETCH(int, count);
    QFETCH(Dataset::State, state);
    QFETCH(QStringList, stored);
    auto recorder = std::make_unique<PromptRecorder>();
    // Has to be queued before install(), which takes the recorder away by move and leaves this
    // pointer null.
    recorder->answers.enqueue(Prompt::Answer::Yes); // the delete's question
    Prompt::install(std::move(recorder));
    TestTable table(4);
    DbNavigator navigator;
    navigator.setDataset(table.dataset.get());
    navigator.show();
    // The mouse clicks are aimed at the buttons' real geometry, so the window must be up first.
    QVERIFY(QTest::qWaitForWindowExposed(&navigator));
    QSignalSpy clicked(&navigator, &DbNavigator::clicked);
    const QList<QToolButton *> all = buttons(navigator);
    for (int press : presses)
        QTest::mouseClick(all.at(press), Qt::LeftButton);
    QCOMPARE(clicked.size(), presses.size());
    // last() needs at least one signal; the size check above and the non-empty press lists
    // guarantee it.
    QCOMPARE(clicked.last().at(0).value<Button>(), Button(presses.last()));
    QCOMPARE(table.dataset->recNo(), recNo);
    QCOMPARE(table.dataset->recordCount(), count);
    QCOMPARE(table.dataset->state(), state);
    QCOMPARE(table.shared->log, stored);
}

void TestDbNavigator::refreshReadsStorage()
{
    TestTable table(2);
    DbNavigator navigator;
    navigator.setDataset(table.dataset.get());
    // Appended straight to the storage, past the dataset, which goes on counting 2 rows until
    // Refresh reads again.
    table.shared->rows.append(Row {{qint64(3), QStringLiteral("鹿"), qint64(1), 2.0}, 0});
    QCOMPARE(table.dataset->recordCount(), 2);
    QVERIFY(navigator.click(Button::Refresh));
    QCOMPARE(table.dataset->recordCount(), 3);
    QVERIFY(navigator.isButtonEnabled(Button::Last));
}

void TestDbNavigator::refusalIsReported()
{
    TestTable table(3);
    DbNavigator navigator;
    navigator.setDataset(table.dataset.get());
    QSignalSpy failed(&navigator, &DbNavigator::failed);
    QSignalSpy clicked(&navigator, &DbNavigator::clicked);
    // Setting a field while browsing opens an edit by itself; no click on Edit is needed for Post
    // to become enabled.
    table.dataset->setFieldText(2, QStringLiteral("9"));
    QVERIFY(navigator.isButtonEnabled(Button::Post));
    table.shared->failWrites = true;

    // A refused write makes click() return false and emits failed with the message and kind, but
    // not clicked. The dataset stays in Edit, so the typed value is kept and Cancel is still
    // offered.
    QVERIFY(!navigator.click(Button::Post));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("disk full"));
    QCOMPARE(failed.at(0).at(1).toInt(), int(ToolkitError::Kind::General));
    QCOMPARE(clicked.size(), 0);
    QCOMPARE(table.dataset->state(), Dataset::State::Edit);
    QVERIFY(navigator.isButtonEnabled(Button::Cancel));

    // A disabled button does nothing.
    QVERIFY(!navigator.click(Button::Edit));
    // Edit is off because an edit is already open. Its click returns false too, but does not count
    // as a failure: still one signal.
    QCOMPARE(failed.size(), 1);
}

void TestDbNavigator::followsDatasetChanges()
{
    // Held by pointer so that the table can be destroyed while the navigator still exists.
    auto table = std::make_unique<TestTable>(3);
    DbNavigator navigator;
    navigator.setDataset(table->dataset.get());
    QVERIFY(!navigator.isButtonEnabled(Button::Prior));
    // From here the dataset is changed directly, not through the navigator, so the buttons are
    // right only if it follows the dataset's own changes.
    table->dataset->last();
    QVERIFY(navigator.isButtonEnabled(Button::Prior));
    QVERIFY(!navigator.isButtonEnabled(Button::Next));
    table->dataset->setFieldText(1, QStringLiteral("改")); // typed in the grid
    QVERIFY(navigator.isButtonEnabled(Button::Post));
    table->dataset->cancel();
    QVERIFY(!navigator.isButtonEnabled(Button::Post));

    table.reset(); // the dataset goes away
    // Nobody unbinds the navigator; it has to drop its pointer by itself or it would be left
    // dangling.
    QCOMPARE(navigator.dataset(), nullptr);
    QCOMPARE(enabledMask(navigator), QStringLiteral("0000000000"));
}

void TestDbNavigator::deleteAsksFirst_data()
{
    QTest::addColumn<QList<Prompt::Answer>>("answers"); // empty: the question's default
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("yes") << QList<Prompt::Answer> {Prompt::Answer::Yes} << 2
                         << QStringList {"delete 1"};
    QTest::newRow("no") << QList<Prompt::Answer> {Prompt::Answer::No} << 3 << QStringList {};
    // With no answer queued the recorder returns the question's default, which must keep the row:
    // the count stays 3.
    QTest::newRow("default") << QList<Prompt::Answer> {} << 3 << QStringList {};
}

void TestDbNavigator::deleteAsksFirst()
{
    QFETCH(QList<Prompt::Answer>, answers);
    QFETCH(int, count);
    QFETCH(QStringList, stored);
    auto owned = std::make_unique<PromptRecorder>();
    // install() takes ownership, so this plain pointer is kept for reading what was shown. It must
    // not be used once the recorder is uninstalled.
    PromptRecorder *recorder = owned.get();
    for (Prompt::Answer answer : answers)
        recorder->answers.enqueue(answer);
    Prompt::install(std::move(owned));
    TestTable table(3);
    DbNavigator navigator;
    navigator.setDataset(table.dataset.get());
    table.dataset->next();
    QSignalSpy clicked(&navigator, &DbNavigator::clicked);

    // A count of 2 means that one of the three rows went, so it doubles as "the delete was agreed
    // to". Refused, click() returns false and clicked stays silent.
    QCOMPARE(navigator.click(Button::Delete), count == 2);
    QCOMPARE(recorder->shown.size(), 1);
    QCOMPARE(recorder->shown.at(0).kind, PromptRecorder::Shown::Question);
    QCOMPARE(recorder->shown.at(0).text, QStringLiteral("确定删除当前记录吗？"));
    QCOMPARE(table.dataset->recordCount(), count);
    QCOMPARE(table.shared->log, stored);
    QCOMPARE(clicked.size(), count == 2 ? 1 : 0);
    Prompt::install(nullptr);
}

QTEST_MAIN(TestDbNavigator)
#include "tst_dbnavigator.moc"
