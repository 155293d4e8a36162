// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "memorystorage.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

// Drives a DatasetModel through one scripted session on a two-row in-memory dataset: reading cells
// and headers, a refused edit, an accepted one, post, append, cancel and search. The test holds on
// to the storage's shared rows, so it can look past the model and the Dataset at what was really
// stored. The steps build on each other: the edit is posted before the stored value is compared,
// and the appended row is cancelled before the search counts rows.
class TestDatasetModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void showsAndEdits();
};

void TestDatasetModel::showsAndEdits()
{
    const QList<Field> fields = {{QStringLiteral("Idx"), FieldType::Long, 0, false},
        {QStringLiteral("Name"), FieldType::Alpha, 30, false},
        {QStringLiteral("HP"), FieldType::Number, 0, false}};
    auto shared = std::make_shared<MemoryStorage::Shared>();
    shared->rows = {Row {{qint64(1), QStringLiteral("鸡"), 5.0}, 0},
        Row {{qint64(2), QStringLiteral("鹿"), QVariant()}, 0}};
    Dataset ds(std::make_unique<MemoryStorage>(fields, shared));
    DatasetModel model;
    // Attached while the model still has no dataset, so the change made by setDataset is watched
    // too; in QtTest mode a broken model rule fails the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDataset(&ds);

    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("鸡"));
    // The second row's HP is null, which reads as empty text rather than 0.
    QCOMPARE(model.data(model.index(1, 2)).toString(), QString());
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("HP"));
    model.setCaptions({QStringLiteral("编号"), QStringLiteral("名称")});
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
    // Two captions were given for three columns, so the third falls back to its field name.
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("HP"));

    QSignalSpy failed(&model, &DatasetModel::editFailed);
    QVERIFY(!model.setData(model.index(1, 2), QStringLiteral("many")));
    QCOMPARE(failed.size(), 1);
    // The refusal keeps its kind and names the field and the text.
    QCOMPARE(failed.at(0).at(1).toInt(), int(ToolkitError::Kind::InvalidValue));
    QVERIFY(failed.at(0).at(0).toString().contains(QStringLiteral("HP")));
    QVERIFY(failed.at(0).at(0).toString().contains(QStringLiteral("many")));
    QCOMPARE(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));
    // Created after the refused edit, so it records signals from the accepted edit onwards.
    QSignalSpy header(&model, &QAbstractItemModel::headerDataChanged);
    QVERIFY(model.setData(model.index(1, 2), QStringLiteral("80")));
    QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("80"));
    // Until it is stored, the edited row is marked and the header is told to show it.
    QCOMPARE(model.headerData(1, Qt::Vertical).toString(), DatasetModel::unstoredMark() + "2");
    QVERIFY(!header.isEmpty());
    ds.post();
    QCOMPARE(shared->rows[1].values[2].toDouble(), 80.0);
    QCOMPARE(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));

    ds.append();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.headerData(2, Qt::Vertical).toString(), QStringLiteral("*"));
    ds.cancel();
    ds.setSearchText(QStringLiteral("鹿"));
    QCOMPARE(model.rowCount(), 1);
    // View row 0 is now storage row 1, the one whose Idx is 2.
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("2"));
}

QTEST_GUILESS_MAIN(TestDatasetModel)
#include "tst_datasetmodel.moc"
