/*
 * Counts how often each value occurs in a chosen column, or how many entries have each kind of
 * finding, and shows the answer as a table, a bar chart and a line of totals. A change of column,
 * scope or folding leads to Recount, which fills the model first and then draws the button state,
 * chart and totals from it. The current row can be turned back into its entries, which go to the
 * main table through a callback. Printing and export read the same model through rows_, so they
 * give what the table shows.
 */
#include "ui/summary/SummaryWindow.h"

#include <QAccessible>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>
#include <chrono>
#include <utility>

#include "document/RegisterDocument.h"
#include "export/ShownRows.h"
#include "os/Progress.h"
#include "registry/AutoArray.h"
#include "registry/FindingCounts.h"
#include "ui/common/CommandBoundary.h"
#include "ui/dialogs/ProgressBox.h"
#include "ui/export/ExportCommands.h"
#include "ui/speech/Announcer.h"
#include "ui/speech/ChoiceBox.h"
#include "ui/speech/QuietTableView.h"
#include "ui/summary/SummaryModel.h"
#include "ui/summary/SummaryRows.h"
#include "ui/table/CurtableModel.h"

namespace {

const QString kCaption = QStringLiteral("Сводка");
const QString kChecks = QStringLiteral("Проверка");
const QString kFoldNotForChecks =
    QStringLiteral("Для «Проверка» не действует: записи проверяются как при вводе");
// The checks are added to the choice after the columns, so their index equals the number of
// columns. This holds as long as the loop in the constructor adds kFieldCount of them.
constexpr int kChecksChoice = kFieldCount;
const QString kFieldLabel = QStringLiteral("&Столбец:");
const QString kScopeLabel = QStringLiteral("&Записи:");
const QString kWholeRegister = QStringLiteral("Весь регистр");
const QString kShownEntries = QStringLiteral("Показанные в таблице");
const QString kFold = QStringLiteral("Как в &поиске: без учёта регистра и «ё»");
const QString kFoldDescription = QStringLiteral(
    "Значения, которые отличаются только регистром букв, буквой «ё» или, в номере, латинскими "
    "буквами вместо русских, считаются одним значением");
const QString kTableName = QStringLiteral("Значения и число записей");
const QString kTableDescription = QStringLiteral(
    "Каждое значение столбца, сколько записей его содержат и какая это доля; Enter показывает "
    "записи значения в главной таблице");
const QString kChartName = QStringLiteral("Диаграмма");
const QString kChartDescription = QStringLiteral(
    "Столбцы самых частых значений; те же числа, что в первых строках таблицы сводки");
const QString kShow = QStringLiteral("&Показать записи");
const QString kShowHint = QStringLiteral("Показать в главной таблице записи выбранного значения");
const QString kShowDisabled = QStringLiteral("Выберите значение в таблице");
const QString kClose = QStringLiteral("Закрыть");
const QString kPrint = QStringLiteral("Пе&чать…");
const QString kPrintHint = QStringLiteral("Напечатать таблицу сводки");
const QString kPdf = QStringLiteral("В P&DF…");
const QString kPdfHint = QStringLiteral("Сохранить таблицу сводки в PDF");
const QString kExport = QStringLiteral("&Экспорт…");
const QString kExportHint = QStringLiteral("Сохранить таблицу сводки в CSV или XLSX");
const QString kOfColumn = QStringLiteral("Сводка по столбцу «%1»");
const QString kOfShown = QStringLiteral(", записи, показанные в таблице");
const QString kOfWhole = QStringLiteral(", весь регистр");
const QString kOfFolded = QStringLiteral(", без учёта регистра и «ё»");
const QString kTotal = QStringLiteral("Записей: %1, значений: %2");
const QString kChecksTotal = QStringLiteral("Записей проверено: %1");
const QString kCounting = QStringLiteral("Подсчёт значений…");
const QString kShownDescription = QStringLiteral("Сводка: %1 — %2");

// The window stands still at most this long before it paints again while a count runs.
constexpr std::chrono::milliseconds kStillAtMost(50);

}  // namespace

// The document must already hold a register, as the pointer is dereferenced here. The document,
// the shown rows and the dialogs are kept by reference and must outlive the window.
TSummaryWindow::TSummaryWindow(QWidget& parent, const TRegisterDocument& document,
                               const TShownRows& shown, TDialogs& dialogs, TShowEntries showEntries)
    : QDialog(&parent),
      document_(document),
      registry_(*document.Register()),
      shown_(shown),
      dialogs_(dialogs),
      showEntries_(std::move(showEntries)) {
    setObjectName(QStringLiteral("SummaryBox"));
    setWindowTitle(kCaption);
    resize(820, 480);

    field_ = new TChoiceBox(this);
    field_->setObjectName(QStringLiteral("SummaryField"));
    // ChosenField casts the index of the choice straight to TField, so these items must stand in
    // the order of that enum, starting with Model.
    for (int column = TCurtableModel::Model; column < TCurtableModel::ColumnCount; ++column) {
        field_->addItem(TCurtableModel::Title(column));
    }
    field_->addItem(kChecks);
    auto* fieldLabel = new QLabel(kFieldLabel, this);
    // The buddy makes the label's access key move the focus to the box; the accessible name set
    // next gives the same word without the ampersand and the colon.
    fieldLabel->setBuddy(field_);
    field_->setAccessibleName(QStringLiteral("Столбец"));

    scope_ = new TChoiceBox(this);
    scope_->setObjectName(QStringLiteral("SummaryScope"));
    // WholeRegister tells the two apart by index: the whole register must stay at 0.
    scope_->addItems({kWholeRegister, kShownEntries});
    // The entries the table shows, when it shows some and not all.
    scope_->setCurrentIndex(shown_.ShowsAll() || shown_.Indices().empty() ? 0 : 1);
    auto* scopeLabel = new QLabel(kScopeLabel, this);
    scopeLabel->setBuddy(scope_);
    scope_->setAccessibleName(QStringLiteral("Какие записи"));

    fold_ = new QCheckBox(kFold, this);
    fold_->setObjectName(QStringLiteral("SummaryFold"));
    fold_->setAccessibleDescription(kFoldDescription);
    fold_->setToolTip(kFoldDescription);

    model_ = new TSummaryModel(this);
    // The rows hold a reference to the model. The model is a child of the window and is deleted by
    // the base class, after the window's own members are gone, so the reference stays good for as
    // long as the rows exist.
    rows_ = std::make_unique<TSummaryRows>(*model_);
    announcer_ = new TAnnouncer(this);
    table_ = new TQuietTableView(this);
    table_->setObjectName(QStringLiteral("SummaryTable"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTabKeyNavigation(false);  // Tab leaves the table for the buttons
    // Rows of one fixed height spare the view from measuring their contents, however many values
    // there are.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(TSummaryModel::Value, 190);
    table_->setColumnWidth(TSummaryModel::Count, 70);
    table_->setAccessibleName(kTableName);
    table_->setAccessibleDescription(kTableDescription);

    chartView_ = new QChartView(new QChart(), this);
    chartView_->setObjectName(QStringLiteral("SummaryChart"));
    chartView_->setAccessibleName(kChartName);
    chartView_->setAccessibleDescription(kChartDescription);
    // The table is the chart's text equivalent: Tab passes the picture by, its area included.
    chartView_->setFocusPolicy(Qt::NoFocus);
    // The viewport is a widget of its own with its own focus policy, so setting the policy on the
    // view alone would not cover it.
    chartView_->viewport()->setFocusPolicy(Qt::NoFocus);
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->chart()->legend()->hide();

    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("SummaryTotal"));

    auto* buttons = new QDialogButtonBox(this);
    showButton_ = buttons->addButton(kShow, QDialogButtonBox::ActionRole);
    showButton_->setObjectName(QStringLiteral("SummaryShow"));
    showButton_->setToolTip(kShowHint);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them while the focus is in the table, where Enter is meant to show the entries. The
    // other buttons are set the same way.
    showButton_->setAutoDefault(false);
    const auto addOutput = [buttons](const QString& text, const QString& hint,
                                     const QString& name) {
        QPushButton* button = buttons->addButton(text, QDialogButtonBox::ActionRole);
        button->setObjectName(name);
        button->setToolTip(hint);
        button->setAccessibleDescription(hint);
        button->setAutoDefault(false);
        return button;
    };
    QPushButton* print = addOutput(kPrint, kPrintHint, QStringLiteral("SummaryPrint"));
    QPushButton* pdf = addOutput(kPdf, kPdfHint, QStringLiteral("SummaryPdf"));
    QPushButton* exportButton = addOutput(kExport, kExportHint, QStringLiteral("SummaryExport"));
    QPushButton* close = buttons->addButton(kClose, QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("SummaryClose"));
    close->setAutoDefault(false);

    auto* choices = new QHBoxLayout();
    choices->addWidget(fieldLabel);
    choices->addWidget(field_);
    choices->addSpacing(12);
    choices->addWidget(scopeLabel);
    choices->addWidget(scope_);
    choices->addSpacing(12);
    choices->addWidget(fold_);
    choices->addStretch(1);
    auto* answer = new QHBoxLayout();
    answer->addWidget(table_, 1);
    answer->addWidget(chartView_, 1);
    auto* foot = new QHBoxLayout();
    foot->addWidget(total_, 1);
    foot->addWidget(buttons);
    auto* column = new QVBoxLayout(this);
    column->addLayout(choices);
    column->addLayout(answer, 1);
    column->addLayout(foot);

    // Each call places its second widget right after its first, so the pairs form a chain and must
    // stay in this order.
    setTabOrder(field_, scope_);
    setTabOrder(scope_, fold_);
    setTabOrder(fold_, table_);
    setTabOrder(table_, showButton_);
    setTabOrder(showButton_, print);
    setTabOrder(print, pdf);
    setTabOrder(pdf, exportButton);
    setTabOrder(exportButton, close);

    // Wraps a method into a slot without parameters, so that one form fits signals that carry an
    // index, a flag or nothing. The inner lambda copies the method pointer, because it is called
    // long after the constructor has returned.
    const auto guarded = [this](void (TSummaryWindow::*handler)()) {
        return [this, handler] { RunCommand(dialogs_, [this, handler] { (this->*handler)(); }); };
    };
    // Connected after the boxes are filled and the scope is set: those steps change the current
    // index too, and would start counts before the table, chart and label exist.
    connect(field_, &QComboBox::currentIndexChanged, this, guarded(&TSummaryWindow::Recount));
    connect(scope_, &QComboBox::currentIndexChanged, this, guarded(&TSummaryWindow::Recount));
    connect(fold_, &QCheckBox::toggled, this, guarded(&TSummaryWindow::Recount));
    connect(showButton_, &QPushButton::clicked, this, guarded(&TSummaryWindow::ShowChosenEntries));
    connect(table_, &QTableView::activated, this, guarded(&TSummaryWindow::ShowChosenEntries));
    connect(print, &QPushButton::clicked, this, guarded(&TSummaryWindow::Print));
    connect(pdf, &QPushButton::clicked, this, guarded(&TSummaryWindow::ExportPdf));
    connect(exportButton, &QPushButton::clicked, this, guarded(&TSummaryWindow::Export));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The view gets a new selection model with setModel, so this connection has to come after that
    // call.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TSummaryWindow::ShowShowButton);
    // No signal has started a count yet, so the first one is run here, through the same RunCommand
    // as the later ones.
    RunCommand(dialogs_, [this] { Recount(); });
}

// Defined here, where TSummaryRows is a complete type, as deleting rows_ requires.
TSummaryWindow::~TSummaryWindow() = default;

TField TSummaryWindow::ChosenField() const {
    // A box without a current item has index -1, which is taken as the first field. With the
    // checks chosen the index lies past the last field, so callers test ChecksChosen first.
    return static_cast<TField>(std::max(field_->currentIndex(), 0));
}

TValueFold TSummaryWindow::ChosenFold() const {
    return fold_->isChecked() ? TValueFold::AsFind : TValueFold::Stored;
}

bool TSummaryWindow::WholeRegister() const {
    // When the table shows all entries, both scopes mean the same, so the second one also counts,
    // and is described, as the whole register.
    return scope_->currentIndex() == 0 || shown_.ShowsAll();
}

bool TSummaryWindow::ChecksChosen() const {
    return field_->currentIndex() == kChecksChoice;
}

// The count runs on a worker; a count stopped with "Отмена" leaves the table as it was.
void TSummaryWindow::Recount() {
    // The checks take no fold. Disabling the box leaves its tick as it was, so the user's choice
    // is back when a column is chosen again.
    fold_->setEnabled(!ChecksChosen());
    fold_->setAccessibleDescription(ChecksChosen() ? kFoldNotForChecks : kFoldDescription);
    TProgressBox progress(this, kCounting, TProgressBox::kDelay, kStillAtMost);
    // The return comes before the chart and the totals are touched, so they go on matching the
    // table that was left in place.
    if (!(ChecksChosen() ? CountChecks(progress) : CountColumn(progress))) {
        return;
    }
    // Filling the model reset it and cleared the current cell. Making the largest row current lets
    // the user show its entries at once; an empty answer leaves no row to choose.
    if (model_->rowCount() > 0) {
        table_->setCurrentIndex(model_->index(0, TSummaryModel::Value));
    }
    // Called directly as well as by the signal: a reset clears the current row without emitting
    // currentRowChanged, so an empty answer would otherwise leave the button enabled.
    ShowShowButton();
    ShowChart();
    ShowTotal();
}

bool TSummaryWindow::CountColumn(TProgressBox& progress) {
    const Torvel& registry = registry_;
    // The controls are read here, before the work is handed over, because widgets may be used in
    // the GUI thread only. The worker sees these plain values.
    const TField field = ChosenField();
    const TValueFold fold = ChosenFold();
    const bool all = WholeRegister();
    const std::vector<std::int32_t>& entries = shown_.Indices();
    // The lease is captured by the lambda itself, so it is held for as long as the work exists and
    // not just while it is being started.
    std::optional<TValueCounts> counts =
        progress.RunFor<TValueCounts>([&, lease = document_.ReadLease()](TProgress& report) {
            return CountValues(
                registry, field, fold, all, entries,
                [&report](std::uint64_t done, std::uint64_t total) { report.Report(done, total); });
        });
    // A stopped count yields no value, so the model receives complete counts or stays untouched.
    if (counts) {
        model_->SetCounts(std::move(*counts), registry_, field);
    }
    return counts.has_value();
}

// Entries with any finding first, then each kind that some entry has, the largest first.
bool TSummaryWindow::CountChecks(TProgressBox& progress) {
    const Torvel& registry = registry_;
    const bool all = WholeRegister();
    const std::vector<std::int32_t>& entries = shown_.Indices();
    // Read once, so that all entries of this count are checked against the same year even if it
    // runs over midnight on New Year's Eve.
    const int year = QDate::currentDate().year();
    std::optional<TFindingCounts> counts =
        progress.RunFor<TFindingCounts>([&, lease = document_.ReadLease()](TProgress& report) {
            return CountFindings(
                registry, all, entries, year,
                [&report](std::uint64_t done, std::uint64_t total) { report.Report(done, total); });
        });
    if (!counts) {
        return false;
    }
    // The row without a kind stands for entries with any finding. It is there even when its count
    // is 0, so the list is never empty and the sort below can begin at its second element.
    std::vector<TSummaryModel::TFindingRow> rows{{std::nullopt, counts->any}};
    for (int kind = 0; kind < kFindingKinds; ++kind) {
        // Kinds that no entry has get no row: with 7 entries in all and counts of 0, 3 and 5, the
        // rows read 7, 5, 3.
        if (const std::int64_t count = counts->counts[static_cast<std::size_t>(kind)]) {
            rows.push_back({static_cast<TFinding>(kind), count});
        }
    }
    // The first row is left out of the sort, and a stable sort keeps kinds with equal counts in
    // the order of the enum, so the rows do not change places from one count to the next.
    std::stable_sort(rows.begin() + 1, rows.end(),
                     [](const auto& a, const auto& b) { return a.count > b.count; });
    model_->SetFindings(std::move(rows), counts->entries);
    return true;
}

// The largest values, the largest at the top.
void TSummaryWindow::ShowChart() {
    QChart* chart = chartView_->chart();
    // The chart deletes its series here, but removeAxis hands the axis over to the caller, hence
    // the delete in the loop. The loop walks the list that axes() returned, so removing an axis
    // does not disturb it.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    const int shown = std::min(kChartValues, model_->rowCount());
    auto* bars = new QBarSet(field_->currentText());
    QStringList names;
    std::int64_t largest = 0;
    // A horizontal bar chart puts its first category at the bottom, so the rows go in backwards:
    // with three rows the order is 2, 1, 0, and row 0 ends at the top. Bars and names are added in
    // step, as they are matched by position.
    for (int i = shown - 1; i >= 0; --i) {
        *bars << static_cast<qreal>(model_->RowCount(i));
        names << model_->RowText(i);
        largest = std::max(largest, model_->RowCount(i));
    }
    auto* series = new QHorizontalBarSeries();
    series->append(bars);
    // The series and each axis must belong to the chart before attachAxis can join them, so every
    // attachAxis comes after its addAxis.
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis();
    categories->append(names);
    chart->addAxis(categories, Qt::AlignLeft);
    series->attachAxis(categories);
    auto* counts = new QValueAxis();
    // Whole numbers on the axis: no more ticks than there are whole steps.
    constexpr std::int64_t kMostSteps = 4;
    // At least 1, so that an empty answer, or one with zero counts, still gives the axis a range
    // with some length.
    const std::int64_t top = std::max<std::int64_t>(largest, 1);
    counts->setRange(0, static_cast<qreal>(top));
    // There is one tick more than there are steps: a largest count of 3 gives the ticks 0, 1, 2,
    // 3, and a count of 1 gives 0 and 1.
    counts->setTickCount(static_cast<int>(std::min(top, kMostSteps)) + 1);
    // Above four the steps may be uneven, as 10 in four steps gives 2.5 each, so Qt is asked to
    // choose rounder bounds and steps.
    if (top > kMostSteps) {
        counts->applyNiceNumbers();
    }
    counts->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(counts, Qt::AlignBottom);
    series->attachAxis(counts);
    chart->setTitle(field_->currentText());
}

// The label's text is its name, so a screen reader that reads the window finds the totals;
// the notification says them once the count is done, wherever the focus is.
void TSummaryWindow::ShowTotal() {
    total_->setText(ChecksChosen() ? kChecksTotal.arg(model_->Entries())
                                   : kTotal.arg(model_->Entries()).arg(model_->rowCount()));
    // Sent after the new text is set, since a screen reader may ask for the name as soon as it
    // hears of the change.
    QAccessibleEvent changed(total_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    announcer_->Announce(total_->text());
}

// Enabled while a value is current; disabled, it says what enables it.
void TSummaryWindow::ShowShowButton() {
    showButton_->setEnabled(table_->currentIndex().isValid());
    // Reads back the state set on the line above, so the description and the button cannot
    // disagree.
    showButton_->setAccessibleDescription(showButton_->isEnabled() ? kShowHint : kShowDisabled);
}

void TSummaryWindow::ShowChosenEntries() {
    const QModelIndex current = table_->currentIndex();
    if (!current.isValid()) {
        return;
    }
    const int row = current.row();
    // The model holds counts and not the entries behind them, so the entries are gathered from the
    // register now, by the finding or the value of the current row.
    std::vector<std::int32_t> entries =
        ChecksChosen()
            ? EntriesWithFinding(registry_, WholeRegister(), shown_.Indices(),
                                 QDate::currentDate().year(), model_->FindingRow(row).finding)
            : EntriesWithValue(registry_, ChosenField(), ChosenFold(), WholeRegister(),
                               shown_.Indices(),
                               model_->Counts().values[static_cast<std::size_t>(row)]);
    // Made before the window closes, from the choice and the row's text, for instance «Сводка:
    // Проверка — есть замечания».
    const QString description = kShownDescription.arg(field_->currentText(), model_->RowText(row));
    // The window is hidden first, and the main table then gets the entries. Both arguments are
    // locals by now, so nothing has to be read from the controls after closing.
    accept();
    showEntries_(std::move(entries), description);
}

// Built anew for each command, so that the description fits the choices at that moment. It works
// on rows_ and so takes the table as it stands, without another count.
TExportCommands TSummaryWindow::Commands() {
    return TExportCommands(*this, document_, dialogs_, *rows_, Description(), *announcer_);
}

void TSummaryWindow::Print() {
    Commands().Print();
}

void TSummaryWindow::ExportPdf() {
    Commands().ExportPdf();
}

void TSummaryWindow::Export() {
    Commands().Export();
}

QString TSummaryWindow::Description() const {
    QString text = kOfColumn.arg(field_->currentText());
    // Goes by WholeRegister and not by the text of the scope box, so a table that shows all
    // entries is described as the whole register.
    text += WholeRegister() ? kOfWhole : kOfShown;
    // A ticked box that is disabled has no effect on the checks, so the tick alone is not enough
    // to mention folding.
    if (fold_->isEnabled() && fold_->isChecked()) {
        text += kOfFolded;
    }
    return text;
}
