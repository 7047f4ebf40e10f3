/*
 * Picks the store by the alternative the address holds and hands it back as the base type.
 */
#include "document/StoreChoice.h"

#include "files/FolderStore.h"
#include "server/SharedStore.h"

std::unique_ptr<TRegisterStore> MakeStore(TStoreAddress address, TDocumentQuestions& questions,
                                          TRegisterStore::TWait wait) {
    // The address is this function's own, so the lambdas take it by plain reference and can move
    // the folder or the password out.
    return std::visit(
        TOverloaded{[&questions](TFolderAddress& folder) -> std::unique_ptr<TRegisterStore> {
                        return std::make_unique<TFolderStore>(questions, std::move(folder.folder));
                    },
                    [&wait](TSharedAddress& server) -> std::unique_ptr<TRegisterStore> {
                        return std::make_unique<TSharedStore>(
                            server.connection, std::move(server.password), std::move(wait));
                    }},
        address);
}
