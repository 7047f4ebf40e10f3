/*
 * Writes the pages as a PDF in two passes: a layout on a probe writer for the page count, then the
 * painting into the file.
 */
#include "ui/export/PdfFile.h"

#include <QPainter>
#include <QPdfWriter>

#include "export/ExportTable.h"
#include "os/InOutError.h"
#include "os/Replacement.h"
#include "ui/export/ExportTexts.h"
#include "ui/export/FdDevice.h"
#include "ui/export/RegisterPrinter.h"

namespace {

constexpr int kPdfResolution = 300;

}  // namespace

void WritePdf(const std::string& path, TRegisterPrinter& pages, TProgress& progress) {
    // Only measured, never painted on. WriteWhole needs the total beforehand, and the real writer
    // must have the same resolution and page setup for the layout to fit.
    QPdfWriter probe(QString{});
    probe.setResolution(kPdfResolution);
    TRegisterPrinter::SetUpPage(probe);
    pages.LayOut(probe);
    const auto total = static_cast<std::uint64_t>(pages.PageCount());
    WriteWhole(path, total, progress, [&](TReplacement& file) {
        TFdDevice device(file.File());
        QPdfWriter writer(&device);
        writer.setResolution(kPdfResolution);
        writer.setCreator(ExportTexts::kProgramHeading);
        writer.setTitle(ExportTexts::kProgramHeading);
        TRegisterPrinter::SetUpPage(writer);
        QPainter painter;
        if (!painter.begin(&writer)) {
            throw EInOutError(EInOutError::kAccessDenied);
        }
        pages.Paint(painter, writer, progress);
        // Ending the painter completes the PDF's bytes, so the device is finished only after it.
        painter.end();
        device.Finish();
    });
}
