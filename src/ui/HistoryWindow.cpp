/*
 * Shows the changes of one record in a read-only table, under a heading that gives their number or
 * says that there are none. The constructor does all the work: the model takes over the list, and
 * heading, table and button are built from it.
 */
#include "ui/HistoryWindow.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/HistoryModel.h"

// The model and the table are children of the dialog, which deletes them. Nothing is sorted here,
// so the newest-first order the heading promises must come with the changes or from the model.
THistoryWindow::THistoryWindow(std::int32_t recordNumber, std::vector<TEntryChange> changes,
                               QWidget* parent)
    : QDialog(parent),
      model_(new THistoryModel(std::move(changes), this)),
      table_(new QTableView(this)) {
    setObjectName(QStringLiteral("HistoryWindow"));
    const QString title = QStringLiteral("История записи %1").arg(recordNumber);
    setWindowTitle(title);
    auto* heading =
        new QLabel(model_->rowCount() == 0
                       ? QStringLiteral("Журнал изменений сервера не хранит изменений этой записи.")
                       : QStringLiteral("Изменения записи %1, сначала последние: %2")
                             .arg(recordNumber)
                             .arg(model_->rowCount()),
                   this);
    heading->setObjectName(QStringLiteral("HistoryHeading"));
    heading->setBuddy(table_);

    table_->setObjectName(QStringLiteral("HistoryTable"));
    table_->setModel(model_);
    table_->setAccessibleName(title);
    table_->setAccessibleDescription(heading->text());
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Needs the model already set, since the widths come from its contents.
    table_->resizeColumnsToContents();
    // Without rows there is no index (0, 0) to select.
    if (model_->rowCount() > 0) {
        table_->setCurrentIndex(model_->index(0, 0));
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("HistoryClose"));
    close->setText(QStringLiteral("Закрыть"));
    close->setAccessibleName(QStringLiteral("Закрыть"));
    // The standard Close button has the reject role, so pressing it emits rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(table_);
    layout->addWidget(buttons);
    resize(900, 360);
    table_->setFocus();
}
