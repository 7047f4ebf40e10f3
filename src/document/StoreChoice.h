#pragma once

#include <memory>
#include <string>
#include <variant>

#include "files/RegisterStore.h"
#include "server/Secret.h"

// Where a register is kept: a folder (empty: the working folder at start), or a server by its
// connection string.
struct TFolderAddress {
    std::string folder;
};
struct TSharedAddress {
    std::string connection;
    TSecret password;
};
using TStoreAddress = std::variant<TFolderAddress, TSharedAddress>;

// The one place a store is chosen, at start, by "Открыть папку…" and by "Подключиться к
// серверу…". A server is reached before anything else happens: where it cannot be,
// EInOutError is thrown.
std::unique_ptr<TRegisterStore> MakeStore(TStoreAddress address, TDocumentQuestions& questions,
                                          TRegisterStore::TWait wait);
