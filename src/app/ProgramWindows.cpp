/*
 * Builds the document and the windows around it as members of one object, each handed references
 * to members declared before it, so their order in the struct matters.
 */
#include "app/ProgramWindows.h"

#include <array>
#include <utility>

TProgramWindows::TProgramWindows(TDialogs& dialogs, std::string folder)
    : questions(dialogs),
      document(questions, std::move(folder)),
      main(document, dialogs),
      add(document, main, dialogs),
      edit(document, main, dialogs),
      search(document, main, dialogs),
      sort(document, main, dialogs) {
    // The tools need `main` to be constructed, so it learns of them last.
    main.SetToolWindows(&add, &edit, &search, &sort);
}

QWidget* TProgramWindows::Window(const QString& name) {
    const std::array<QWidget*, 5> windows{&main, &add, &edit, &search, &sort};
    for (QWidget* window : windows) {
        if (window->objectName() == name) {
            return window;
        }
    }
    return nullptr;
}
