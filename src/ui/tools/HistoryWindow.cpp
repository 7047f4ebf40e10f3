/*
 * Builds the dialog that shows an entry's changes and lets the user print or export them. The
 * constructor hands the changes to a THistoryModel, which serves the table on screen and later
 * gives PrintClick its HTML and ExportClick its CSV, so both work from the list shown. Printer and
 * file choices, and the error message, go through the TDialogs reference, which must outlive the
 * window.
 */
#include "ui/tools/HistoryWindow.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

#include "ui/dialogs/Dialogs.h"
#include "ui/tools/HistoryModel.h"

// The model and the table are children of the dialog and are deleted with it. The title is kept as
// a member because it also heads the print and names the exported file.
THistoryWindow::THistoryWindow(std::int32_t recordNumber, std::vector<TEntryChange> changes,
                               TDialogs& dialogs, QWidget* parent)
    : QDialog(parent),
      dialogs_(dialogs),
      title_(QStringLiteral("История записи %1").arg(recordNumber)),
      model_(new THistoryModel(std::move(changes), this)),
      table_(new QTableView(this)) {
    setObjectName(QStringLiteral("HistoryWindow"));
    const QString& title = title_;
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
    // Widths are measured from the cells, so this has to come after setModel.
    table_->resizeColumnsToContents();
    // With a current cell from the start, the arrow keys and a screen reader have a place to
    // begin; an empty table has no cell to select.
    if (model_->rowCount() > 0) {
        table_->setCurrentIndex(model_->index(0, 0));
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("HistoryClose"));
    close->setText(QStringLiteral("Закрыть"));
    close->setAccessibleName(QStringLiteral("Закрыть"));
    // The standard Close button has the reject role, so pressing it arrives here as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const std::pair<const char*, QString> actions[] = {
        {"HistoryPrint", QStringLiteral("Печать…")}, {"HistoryExport", QStringLiteral("Экспорт…")}};
    for (const auto& [name, caption] : actions) {
        // The action role makes the button leave the dialog open when pressed.
        QPushButton* button = buttons->addButton(caption, QDialogButtonBox::ActionRole);
        button->setObjectName(QLatin1String(name));
        // Drops the closing ellipsis from the spoken name: "Печать…" is read as "Печать".
        button->setAccessibleName(caption.chopped(1));
        // Otherwise Enter could start printing or exporting while the button has the focus or acts
        // as the default.
        button->setAutoDefault(false);
        // The names are compared as pointers: the first pass sees the very pointer held in
        // actions[0] and gets PrintClick, the second gets ExportClick.
        connect(
            button, &QPushButton::clicked, this,
            name == actions[0].first ? &THistoryWindow::PrintClick : &THistoryWindow::ExportClick);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(table_);
    layout->addWidget(buttons);
    resize(900, 360);
    table_->setFocus();
}

void THistoryWindow::PrintClick() {
    QPrinter printer;
    if (!dialogs_.ChoosePrinter(printer)) {
        return;
    }
    QTextDocument document;
    document.setHtml(model_->Html(title_));
    document.print(&printer);
}

// A file that cannot be written is told, and none is left under its name.
void THistoryWindow::ExportClick() {
    const TFileChoice choice =
        dialogs_.ChooseSaveFile(QStringLiteral("Экспорт"), title_ + QStringLiteral(".csv"),
                                {QStringLiteral("CSV, UTF-8 (*.csv)")});
    if (choice.path.isEmpty()) {
        return;
    }
    QSaveFile file(choice.path);
    // QSaveFile writes to a temporary file, and only commit puts it under the chosen name. If any
    // of the three steps fails, the later ones are skipped and a file already there keeps its
    // content.
    if (!file.open(QIODevice::WriteOnly) || file.write(model_->Csv()) < 0 || !file.commit()) {
        dialogs_.ShowError(QStringLiteral("Файл не записан: ") + file.errorString());
    }
}
