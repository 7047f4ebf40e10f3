#pragma once

#include <QObject>

class QAction;
class QPrintPreviewDialog;
class QPrintPreviewWidget;

// Makes the toolkit's print preview usable by keys and by ear: its toolbar's buttons become
// Tab stops, Print answers Ctrl+P (and Enter on the pages), the pages turn with Page Up and
// Page Down (Ctrl+Home and Ctrl+End for the first and the last), every button tells its key,
// and the pages, the zoom and the page number are named; the pages' name says which page is
// shown of how many.
class TPreviewKeys : public QObject {
    Q_OBJECT

public:
    // The watcher belongs to the box.
    static void InstallOn(QPrintPreviewDialog& box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TPreviewKeys(QPrintPreviewDialog& box, QPrintPreviewWidget& pages);
    void NamePages();

    QPrintPreviewWidget& pages_;
    QAction* print_ = nullptr;
};
