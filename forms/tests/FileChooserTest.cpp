// The program's file-open dialog, looked at while it is open: the names of
// its filter as the forms write them, every file under "*.*", its columns
// of sizes, kinds and dates whole, and the file typed in chosen; what Qt
// keeps of it for the user's next file dialog (of any Qt program) leaves
// the columns to the user.
#include "FileChooser.h"
#include "TempFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QSettings>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

const QString UploadFilter = QStringLiteral("All Files(*.*)|*.*|PDF Files (*.pdf)|*.pdf|JPG Files(*.jpg)|*.jpg||");

QStringList ComboTexts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; combo && i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

TEST(FileChooser, ShowsTheFilterAsWrittenWithEveryColumnWhole)
{
    // Qt keeps the dialog's state in the user's settings: here a folder of
    // the test's own.
    TempFolder settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    TempFolder folder;
    folder.writeBytes("readme", QByteArray(12, 'r'));
    folder.writeBytes("价目表.pdf", QByteArray(300'000, 'p'));
    folder.writeBytes("图片.jpg", QByteArray(40, 'j'));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));

    QStringList filters;
    QStringList listed;
    bool columnsWhole = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        filters = ComboTexts(dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")));
        if (auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
            // The folder is read behind the dialog.
            EXPECT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == 3; }, 5000));
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
                listed << list->model()->index(row, 0, list->rootIndex()).data().toString();
            const QHeaderView* header = list->header();
            const QAbstractItemView* view = list;
            columnsWhole = true;
            for (int column = 0; column < header->count(); ++column) {
                const bool whole = header->sectionSize(column) >= view->sizeHintForColumn(column)
                                   && header->sectionViewportPosition(column) + header->sectionSize(column)
                                          <= list->viewport()->width();
                EXPECT_TRUE(whole) << "column " << column << ": " << header->sectionSize(column) << " of "
                                   << view->sizeHintForColumn(column);
                columnsWhole = columnsWhole && whole;
            }
        }
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            name->setText(QStringLiteral("readme"));
            QTest::keyClick(name, Qt::Key_Return);
        }
        if (dialog->isVisible())
            dialog->reject();
    });
    const QString chosen = ChooseFileToOpen(nullptr, QStringLiteral("打开文件"), UploadFilter);
    QDir::setCurrent(previous);

    EXPECT_EQ(filters.join(u'|').toStdString(), "All Files(*.*)|PDF Files (*.pdf)|JPG Files(*.jpg)");
    listed.sort();
    EXPECT_EQ(listed.join(u'|').toStdString(), "readme|价目表.pdf|图片.jpg");
    EXPECT_TRUE(columnsWhole);
    EXPECT_EQ(chosen, folder.file("readme"));

    QStandardItemModel columns(0, 4);
    QHeaderView kept(Qt::Horizontal);
    kept.setModel(&columns);
    ASSERT_TRUE(kept.restoreState(
        QSettings(QSettings::UserScope, QStringLiteral("QtProject")).value("FileDialog/treeViewHeader").toByteArray()));
    ASSERT_EQ(kept.count(), 4);
    for (int column = 0; column < kept.count(); ++column)
        EXPECT_EQ(kept.sectionResizeMode(column), QHeaderView::Interactive) << "column " << column;
}

} // namespace
