#include "registry/EntryMatch.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "registry/EntryChecks.h"
#include "registry/FindFold.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kChunk = 16;
// Room for the last places of an entry with a word of up to 48 bytes.
constexpr std::size_t kTailRoom = 64;

const findfold::TFoldTable& FoldOf(TField field) {
    return field == TField::Number ? findfold::kPlate : findfold::kText;
}

bool FoldedEqual(const char* stored, const std::string& folded, const findfold::TFoldTable& fold) {
    for (std::size_t i = 0; i < folded.size(); ++i) {
        if (fold[static_cast<unsigned char>(stored[i])] != static_cast<unsigned char>(folded[i])) {
            return false;
        }
    }
    return true;
}

// A bit for each byte of the chunk that is one of `firsts`.
template <std::size_t N>
std::uint32_t ChunkHits(const unsigned char* chunk, const std::array<unsigned char, N>& firsts,
                        std::size_t count) {
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk));
    __m128i hits = _mm_setzero_si128();
    for (std::size_t i = 0; i < count; ++i) {
        hits =
            _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(firsts[i]))));
    }
    return static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
#else
    std::uint32_t hits = 0;
    for (std::size_t at = 0; at < kChunk; ++at) {
        for (std::size_t i = 0; i < count; ++i) {
            hits |= static_cast<std::uint32_t>(chunk[at] == firsts[i]) << at;
        }
    }
    return hits;
#endif
}

}  // namespace

// The longest word first: it is the one most entries lack.
TEntryMatch::TEntryMatch(const TFindQuery& query) : query_(query) {
    for (const TFindWord& word : query.Words()) {
        seeks_.push_back(
            {&word, BytesFoldingTo(0, word), BytesFoldingTo(word.text.size() - 1, word)});
    }
    std::stable_sort(seeks_.begin(), seeks_.end(), [](const TWordSeek& a, const TWordSeek& b) {
        return a.word->text.size() > b.word->text.size();
    });
}

TEntryMatch::TByteSet TEntryMatch::BytesFoldingTo(std::size_t letter, const TFindWord& word) const {
    const bool plate = query_.Looks(TField::Number);
    const bool text = !query_.Field() || *query_.Field() != TField::Number;
    TByteSet set;
    for (int b = 0; b < 256; ++b) {
        const bool folds =
            (text && findfold::kText[b] == static_cast<unsigned char>(word.text[letter])) ||
            (plate && findfold::kPlate[b] == static_cast<unsigned char>(word.plate[letter]));
        if (folds && set.count < kMaxFirstBytes) {
            set.bytes[set.count++] = static_cast<unsigned char>(b);
        }
    }
    return set;
}

bool TEntryMatch::operator()(const TValueViews& values) const {
    if (ComparesYears(query_.How())) {
        const std::optional<int> typed = query_.Year();
        const std::optional<int> stored = YearOf(values[static_cast<int>(TField::Tex)]);
        return typed && stored &&
               (query_.How() == TFindHow::Before ? *stored < *typed : *stored <= *typed);
    }
    if (query_.How() == TFindHow::Contains) {
        for (const TWordSeek& seek : seeks_) {
            if (!Contains(values, seek)) {
                return false;
            }
        }
        return true;
    }
    for (const TWordSeek& seek : seeks_) {
        bool met = false;
        for (int f = 0; f < kFieldCount && !met; ++f) {
            const auto field = static_cast<TField>(f);
            met = query_.Looks(field) && Meets(values[f], field, *seek.word);
        }
        if (!met) {
            return false;
        }
    }
    return true;
}

bool TEntryMatch::Meets(std::string_view value, TField field, const TFindWord& word) const {
    const std::string& folded = field == TField::Number ? word.plate : word.text;
    if (value.size() < folded.size() ||
        (query_.How() == TFindHow::Equals && value.size() != folded.size())) {
        return false;
    }
    return FoldedEqual(value.data(), folded, FoldOf(field));
}

// The eight values lie back to back, so one pass over them all finds the word wherever it
// stands; a hit then has to fit inside a field that is looked at.
bool TEntryMatch::Contains(const TValueViews& values, const TWordSeek& seek) const {
    const std::size_t first = query_.Field() ? static_cast<std::size_t>(*query_.Field()) : 0;
    const std::size_t last = query_.Field() ? first : kFieldCount - 1;
    const auto* begin = reinterpret_cast<const unsigned char*>(values[first].data());
    const auto* end =
        reinterpret_cast<const unsigned char*>(values[last].data()) + values[last].size();
    const auto size = static_cast<std::size_t>(end - begin);
    const std::size_t length = seek.word->text.size();
    if (length > size) {
        return false;
    }
    const std::size_t places = size - length + 1;  // where the word could start
    const auto found = [&](std::uint32_t hits, std::size_t base) {
        for (; hits != 0; hits &= hits - 1) {
            const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(hits));
            if (at < places && FoundAt(values, *seek.word, first, at)) {
                return true;
            }
        }
        return false;
    };
    const auto hits = [&](const unsigned char* at) {
        return ChunkHits(at, seek.first.bytes, seek.first.count) &
               ChunkHits(at + length - 1, seek.last.bytes, seek.last.count);
    };
    std::size_t base = 0;
    for (; base + kChunk <= places; base += kChunk) {
        if (found(hits(begin + base), base)) {
            return true;
        }
    }
    if (base >= places) {
        return false;
    }
    // The last places: the sixteen that end with the last one, those already looked at masked
    // off, so that nothing past the entry is read.
    if (places >= kChunk) {
        const std::size_t from = places - kChunk;
        return found(hits(begin + from) >> (base - from), base);
    }
    // A short value: through a copy.
    std::array<unsigned char, kTailRoom> tail{};
    if (length - 1 + kChunk > tail.size()) {
        for (; base < places; ++base) {
            if (FoundAt(values, *seek.word, first, base)) {
                return true;
            }
        }
        return false;
    }
    std::memcpy(tail.data(), begin, size);
    return found(hits(tail.data()), 0);
}

// `offset` counts from the start of field `field`; the hit belongs to the field it falls in.
bool TEntryMatch::FoundAt(const TValueViews& values, const TFindWord& word, std::size_t field,
                          std::size_t offset) const {
    while (offset >= values[field].size()) {
        offset -= values[field].size();
        ++field;
    }
    const auto which = static_cast<TField>(field);
    const std::string& folded = which == TField::Number ? word.plate : word.text;
    return offset + folded.size() <= values[field].size() &&
           FoldedEqual(values[field].data() + offset, folded, FoldOf(which));
}
