#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <variant>

class TProgress;
struct TOpenedRegister;
struct TSavedFiles;
struct TSortedOrder;

// The long work of an Open, a Save, a Sort and a copy into a folder: a function of values for
// a thread of its own that hands back its result.
using TOpenWork = std::function<TOpenedRegister(TProgress&)>;
using TSaveWork = std::function<TSavedFiles(TProgress&)>;
using TSortWork = std::function<TSortedOrder(TProgress&)>;
using TCopyWork = std::function<bool(TProgress&)>;

using TOpenWork = std::function<TOpenedRegister(TProgress&)>;
using TSaveWork = std::function<TSavedFiles(TProgress&)>;
using TCopyWork = std::function<bool(TProgress&)>;

// What a store can do beyond keeping the register and taking its changes.
enum class TStoreCan : std::uint32_t {
    Change = 1U << 0,      // the user may change the register (a server's reader may not)
    Save = 1U << 1,        // changes stay unsaved until a Save writes them
    KeepCopies = 1U << 2,  // a Save keeps the file it replaces, to restore from
    Upload = 1U << 3,      // a folder's register can be copied into it
    CopyOut = 1U << 4,     // it can be written into a folder as a Save there would
    News = 1U << 5,        // others change it too: their changes come as news on its socket
    History = 1U << 6,     // it keeps every change of every entry, with who made it
    AddLists = 1U << 7,    // a list brought in from a file can be appended to it
};

class TStoreAbilities {
public:
    constexpr TStoreAbilities() = default;
    constexpr TStoreAbilities(std::initializer_list<TStoreCan> abilities) {
        for (const TStoreCan can : abilities) {
            bits_ |= static_cast<std::uint32_t>(can);
        }
    }
    constexpr bool Has(TStoreCan can) const {
        return (bits_ & static_cast<std::uint32_t>(can)) != 0;
    }

private:
    std::uint32_t bits_ = 0;
};

// Where a store keeps the register, for the window's caption and the exports.
struct TFolderPlace {
    std::string folder;  // empty for the working folder at start
    std::string baseFileName;
};
struct TServerPlace {
    std::string database;
};
using TStorePlace = std::variant<TFolderPlace, TServerPlace>;
