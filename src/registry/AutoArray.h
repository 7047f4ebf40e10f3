#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "registry/FieldRules.h"
#include "registry/MappedBuffer.h"
#include "registry/RadixSort.h"
#include "registry/SortKey.h"

// The ordered register of vehicle entries. Positions are 0-based indices, except Delete,
// which takes the 1-based record number the user sees. A position outside the register
// changes nothing and reads as the empty text.
//
// Every entry's values lie in one block (see EntryBlock.h) in one large run of text, and the
// order of the register is a run of ten-byte slots: where the block lies, and a six-bit
// fingerprint of each value, so that a search rarely has to read the text at all. A register
// costs little more memory than its text, and sorting moves slots, not text. A write that
// changes an entry gives it a new block; the old one stays unused until the registry goes.
// The fingerprint bits a search fixes (`mask`) and the values they must have (`wanted`).
struct TCriteriaPrint {
    std::uint64_t mask = 0;
    std::uint64_t wanted = 0;
};

// The slots of a register gathered in a new order while the register is only read
// (Torvel::Gather, on any thread), to be put in place in one step (Torvel::Reorder): a Sort
// does the slow part off the window's thread.
class TGatheredOrder {
public:
    const std::vector<std::uint32_t>& Order() const { return order_; }

private:
    friend class Torvel;
    std::vector<std::uint32_t> order_;
    TMappedBuffer slots_;
    // Of the register as it was gathered from.
    std::uint64_t register_ = 0;
    std::uint64_t revision_ = 0;
    bool whole_ = false;  // the order was a permutation of its indices
};

class Torvel {
public:
    Torvel() = default;
    // A copy, and a register copied or moved over, count as registers of their own, as does
    // one moved from: slots gathered from one of them never go into another.
    Torvel(const Torvel& other);
    Torvel& operator=(const Torvel& other);
    Torvel(Torvel&& other) noexcept;
    Torvel& operator=(Torvel&& other) noexcept;

    // Appends one entry; the values go through the property writes, in field order.
    void Add(const TValueViews& values);
    // Appends one entry whose values are each in their field's normal form already, exactly
    // as Add would store them, without a second pass of the rules. A value whose bit is set
    // in `normalize` is instead the part its field keeps (KeptPart) and goes through the rule.
    void AddNormal(const TValueViews& values, std::uint8_t normalize = 0);
    // AddNormal for values outside this register, each followed by sixteen bytes that may be
    // read: the import's values lie in its records, and copying them sixteen bytes at a time
    // saves the choice of a copy's width for every value.
    void AddRoomyNormal(const TValueViews& values, std::uint8_t normalize);
    void Add(std::string_view model, std::string_view color, std::string_view number,
             std::string_view region, std::string_view tex, std::string_view surname,
             std::string_view name, std::string_view adress);
    // Appends the entries of another register, in its order, as they are stored there: the
    // way entries made on several threads at once, each thread into a register of its own,
    // are joined in order. Its text is copied whole, so it should hold no unused blocks.
    void Append(const Torvel& entries);
    // Removes every entry, keeping the memory for the entries added next.
    void Clear();

    // Puts one entry at the index (0..Count), moving the entries from there on one place
    // up. The values are stored exactly as given, as they were read from a register.
    void Insert(std::int32_t index, const TValueViews& values);
    // Gives the entry at the index exactly these values, as they were read from a register.
    void Put(std::int32_t index, const TValueViews& values);

    // Removes the entry with record number n (1..Count).
    void Delete(std::int32_t n);

    std::int32_t Count() const { return static_cast<std::int32_t>(slots_.Size() / kSlotBytes); }

    // The record number and the eight values, joined by line feeds. Leaves the text as it
    // was for an index outside the register.
    void RowText(std::int32_t index, std::string& text) const;

    std::string GetModel(std::int32_t index) const { return Get(index, TField::Model); }
    std::string GetColor(std::int32_t index) const { return Get(index, TField::Color); }
    std::string GetNumber(std::int32_t index) const { return Get(index, TField::Number); }
    std::string GetRegion(std::int32_t index) const { return Get(index, TField::Region); }
    std::string GetTex(std::int32_t index) const { return Get(index, TField::Tex); }
    std::string GetSurname(std::int32_t index) const { return Get(index, TField::Surname); }
    std::string GetName(std::int32_t index) const { return Get(index, TField::Name); }
    std::string GetAdress(std::int32_t index) const { return Get(index, TField::Adress); }

    void SetModel(std::int32_t index, std::string_view v) { Set(index, TField::Model, v); }
    void SetColor(std::int32_t index, std::string_view v) { Set(index, TField::Color, v); }
    void SetNumber(std::int32_t index, std::string_view v) { Set(index, TField::Number, v); }
    void SetRegion(std::int32_t index, std::string_view v) { Set(index, TField::Region, v); }
    void SetTex(std::int32_t index, std::string_view v) { Set(index, TField::Tex, v); }
    void SetSurname(std::int32_t index, std::string_view v) { Set(index, TField::Surname, v); }
    void SetName(std::int32_t index, std::string_view v) { Set(index, TField::Name, v); }
    void SetAdress(std::int32_t index, std::string_view v) { Set(index, TField::Adress, v); }

    std::string Get(std::int32_t index, TField field) const;
    void Set(std::int32_t index, TField field, std::string_view value);

    // True when every non-empty criterion equals the stored value byte for byte.
    bool Matches(std::int32_t index, const TValueViews& criteria) const;

    // The positions of all entries that match, in register order.
    std::vector<std::int32_t> Find(const TValueViews& criteria) const;

    // Stable ascending sort by the key's field, by unsigned bytes. A number that is no key
    // leaves the order as it is.
    void SortBy(TSortKey key);
    // The order SortBy would give: for each new position, the index the entry has now. Empty
    // for a key that leaves the order as it is. It only reads the register, on as many threads as
    // pay (WorkThreads()), and tells `report` how far it has come; what the report throws ends it.
    std::vector<std::uint32_t> SortOrder(TSortKey key, const TSortReport& report = {}) const;
    // Puts the entry at index order[i] at position i. An order that is no permutation of
    // the register's indices changes nothing; false then.
    bool Reorder(const std::vector<std::uint32_t>& order);
    // True when the order is a permutation of the register's indices, as Reorder takes.
    bool IsOrder(const std::vector<std::uint32_t>& order) const;
    // The slots in the order, gathered on as many threads as pay; none for an order that is no
    // permutation of the register's indices.
    TGatheredOrder Gather(std::vector<std::uint32_t> order) const;
    // Reorder(gathered.Order()), in one step where the register has not changed since the
    // slots were gathered.
    bool Reorder(TGatheredOrder&& gathered);

    // The stored text without a copy; valid until the registry changes.
    std::string_view View(std::int32_t index, TField field) const;
    TValueViews Views(std::int32_t index) const;
    // Asks for the entry's values to be brought near, for a pass over the entries in the
    // register's order, which after a Sort is not that of their memory: asked for
    // kPrefetchAhead entries ahead, the reads overlap instead of waiting one after another
    // (a pass over a million sorted entries took a quarter of the time).
    static constexpr std::int32_t kPrefetchAhead = 16;
    void Prefetch(std::int32_t index) const {
        if (IsIndex(index)) {
            const char* const block = Block(index);
            __builtin_prefetch(block);
            __builtin_prefetch(block + 64);
        }
    }

    bool IsIndex(std::int32_t index) const { return index >= 0 && index < Count(); }
    void Reserve(std::size_t count) { slots_.Reserve(count * kSlotBytes); }
    // Bytes the entries take: their text and their slots.
    std::size_t MemoryBytes() const { return text_.Size() + slots_.Size(); }

private:
    static constexpr std::size_t kSlotBytes = 10;

    const char* Block(std::int32_t index) const;
    std::uint64_t Fingerprints(std::int32_t index) const;
    bool EntryMatches(std::int32_t index, const TValueViews& criteria,
                      const TCriteriaPrint& print) const;
    void Append(const TValueViews& values, std::uint8_t normalize);
    void Replace(std::int32_t index, const TValueViews& values, std::uint8_t normalize);
    // The slots put in the order, which is a permutation of the register's indices.
    TMappedBuffer SlotsInOrder(const std::vector<std::uint32_t>& order) const;
    // Writes a new block and returns its slot.
    std::array<char, kSlotBytes> NewBlock(const TValueViews& values, std::uint8_t normalize);
    // NewBlock of values that lie outside the text; `roomy` as AddRoomyNormal's.
    std::array<char, kSlotBytes> WriteBlock(const TValueViews& sources, std::uint8_t normalize,
                                            bool roomy);

    // Every change counts, so that slots gathered from the register go back only into the
    // register they came from, unchanged. A plain count: the import adds entries on two
    // threads at once, each into a register of its own, where one counter that all registers
    // shared cost a fifth of the Open.
    void Changed() { ++revision_; }
    static std::uint64_t NewRegister();

    TMappedBuffer text_;
    TMappedBuffer slots_;
    std::uint64_t register_ = NewRegister();
    std::uint64_t revision_ = 0;
};
