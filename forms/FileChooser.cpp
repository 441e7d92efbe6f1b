#include "FileChooser.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

namespace {

// Room for file names of about this many characters beside the other
// columns, and for this many lines of the list.
constexpr int kNameCharacters = 120;
constexpr int kListLines = 28;

// Qt's own dialog (a desktop's dialog, where Qt hands the work to one, lays
// itself out), while it shows: the columns of sizes, kinds and dates as wide
// as what they show, the names taking the rest, in a dialog wide enough for
// all of them. Qt keeps the list's columns for the user's next file dialog
// of any Qt program; they go back to the user's own way of sizing them
// first, so that only their widths are kept, as a user's would be.
class CFittedColumns
{
public:
    explicit CFittedColumns(QFileDialog& dialog)
    {
        auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!list)
            return;
        m_header = list->header();
        m_stretchLast = m_header->stretchLastSection();
        m_header->setStretchLastSection(false);
        m_header->setSectionResizeMode(QHeaderView::ResizeToContents);
        m_header->setSectionResizeMode(0, QHeaderView::Stretch);
        const QFontMetrics metrics = dialog.fontMetrics();
        dialog.resize(dialog.size().expandedTo(
            QSize(metrics.averageCharWidth() * kNameCharacters, metrics.height() * kListLines)));
    }
    ~CFittedColumns()
    {
        if (!m_header)
            return;
        m_header->setSectionResizeMode(QHeaderView::Interactive);
        m_header->setStretchLastSection(m_stretchLast);
    }
    CFittedColumns(const CFittedColumns&) = delete;
    CFittedColumns& operator=(const CFittedColumns&) = delete;

private:
    QHeaderView* m_header = nullptr;
    bool m_stretchLast = false;
};

// The filter as Qt's file dialogs take it ("All Files(*.*) (*);;Pic Files
// (*.jpeg *.jpg)").
QString DialogFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        // Windows reads "*.*" as every file, also one without a dot.
        for (QString& pattern : patterns) {
            if (pattern == u"*.*")
                pattern = QStringLiteral("*");
        }
        filters.append(parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace

QString ChooseFileToOpen(QWidget* parent, const QString& title, const QString& filter,
                         const FileToOpenChooser& chooser)
{
    if (chooser)
        return chooser(title, filter);
    QFileDialog dialog(parent, title, QString(), DialogFilter(filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const CFittedColumns columns(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}
