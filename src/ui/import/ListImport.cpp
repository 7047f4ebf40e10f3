#include "ui/import/ListImport.h"

#include <QFile>
#include <QStringList>
#include <chrono>
#include <memory>

#include "export/ListEntries.h"
#include "export/ListReader.h"
#include "registry/PlateRepeats.h"
#include "registry/TwoThreads.h"
#include "ui/common/Cp1251.h"
#include "ui/common/FieldCaption.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/dialogs/ProgressBox.h"
#include "ui/import/ListPreview.h"

namespace {

const QString kReadingList = QStringLiteral("Чтение списка…");
const QString kCountingList = QStringLiteral("Подсчёт записей списка…");
const QString kAppending = QStringLiteral("Добавление записей списка…");
const QString kNothingToAppend = QStringLiteral("В списке нет записей, которые можно добавить.");
// As the other commands that read the whole register: the window paints again after this.
constexpr std::chrono::milliseconds kStillAtMost(50);

std::array<std::string, kFieldCount> Captions() {
    std::array<std::string, kFieldCount> captions;
    for (int field = 0; field < kFieldCount; ++field) {
        captions[static_cast<std::size_t>(field)] =
            ToCp1251(FieldCaption(static_cast<TField>(field))).value_or(std::string());
    }
    return captions;
}

struct TReadList {
    TListFile list;
    TListShape shape;
    TListEntries entries;
};

template <typename Result>
std::optional<Result> OnWorker(QWidget* window, const QString& label,
                               const std::function<Result(TProgress&)>& work) {
    TProgressBox progress(window, label, TProgressBox::kDelay, kStillAtMost);
    return progress.RunFor<Result>(work);
}

}  // namespace

QStringList ListFileKinds() {
    return {QStringLiteral("Списки (baza.txt *.csv *.xlsx)"),
            QStringLiteral("Файл данных (baza.txt)"), QStringLiteral("CSV (*.csv)"),
            QStringLiteral("XLSX (*.xlsx)"), QStringLiteral("Все файлы (*)")};
}

std::optional<TPreparedAppend> AskListToAppend(QWidget* window, TDialogs& dialogs,
                                               TRegisterDocument& document, const QString& path) {
    const Torvel& registry = *document.Register();
    const std::string name = QFile::encodeName(path).toStdString();
    // The register's plates, for the repeats, are gathered while the file is read; they serve
    // every count of the preview.
    std::optional<TTakenPlates> plates;
    std::optional<TReadList> read = OnWorker<TReadList>(
        window, kReadingList,
        [&name, &registry, &plates, lease = document.ReadLease()](TProgress& progress) {
            TReadList done;
            RunOnTwoThreads([&] { plates.emplace(registry); },
                            [&] { done.list = ReadListFile(name, &progress); });
            done.shape = GuessShape(done.list, Captions());
            done.entries = TakeList(done.list, done.shape, *plates, &progress);
            return done;
        });
    if (!read) {
        return std::nullopt;
    }
    const TListFile& list = read->list;
    TListPreview preview(
        list, read->shape, std::move(read->entries),
        [window, &list, &plates, &document](const TListShape& shape) {
            return OnWorker<TListEntries>(
                window, kCountingList,
                [&list, &shape, &plates, lease = document.ReadLease()](TProgress& progress) {
                    return TakeList(list, shape, *plates, &progress);
                });
        });
    if (!dialogs.PreviewList(preview)) {
        return std::nullopt;
    }
    if (preview.ToAppend() == 0) {
        dialogs.Notify(TBoxKind::Plain, kNothingToAppend);
        return std::nullopt;
    }
    // The list's millions of cells are let go on the worker too; the preview, done with,
    // reads none of them any more.
    // "Отмена" stops the work until the journal record is written; it reports no more after.
    return OnWorker<TPreparedAppend>(window, kAppending, [&](TProgress& progress) {
        TEntryRows rows = RowsToAppend(preview.TakeEntries(), preview.TakesRepeats());
        read.reset();
        progress.Report(1, 2);
        return document.PrepareAppend(std::move(rows));
    });
}
