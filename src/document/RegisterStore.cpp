/*
 * Turns an address into the matching store: the alternative the variant holds picks the
 * constructor, so the questions reach only a folder store and the wait only a shared one.
 */
#include "document/RegisterStore.h"

#include "document/FolderStore.h"
#include "document/SharedStore.h"
#include "server/Secret.h"

std::unique_ptr<TRegisterStore> MakeStore(TStoreAddress address, TDocumentQuestions& questions,
                                          TRegisterStore::TWait wait) {
    return std::visit(
        TOverloaded{[&questions](TFolderAddress& folder) -> std::unique_ptr<TRegisterStore> {
                        return std::make_unique<TFolderStore>(questions, std::move(folder.folder));
                    },
                    [&wait](TSharedAddress& server) -> std::unique_ptr<TRegisterStore> {
                        // The address may come without a password; a default-made TSecret is then
                        // passed on, as the constructor call below hands one over either way.
                        TSecret password =
                            server.password ? std::move(*server.password) : TSecret();
                        return std::make_unique<TSharedStore>(server.connection,
                                                              std::move(password), std::move(wait));
                    }},
        address);
}
