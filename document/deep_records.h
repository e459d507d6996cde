#pragma once
// Deep windows in a document file. The header's word X counts records that every reader of the
// format reads past; deep windows travel in such records, so that any reader still takes each
// picture with its rounded window from its own record.
//
// The skipped records hold blocks, each starting on a record boundary:
//   word 0  ident "Deep" (kDeepBlockIdent); a block of any other ident is one record long and
//           is left alone
//   word 1  records the block fills, this one included (1 or more)
//   word 2  bytes of entries after the 16-byte block header
//   word 3  number of entries
// then the entries, packed, each:
//   int32 target (the picture's index in the file's picture records, or kAnnounceTarget for
//   the stored announce picture), double and int64 of the width (mantissa, binary exponent),
//   double and int64 of the height, uint32 length and the centre's real part as decimal ASCII,
//   uint32 length and its imaginary part; all little-endian. The block's last record is
//   padded with zero bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/deep_window.h"
#include "model/picture.h"

namespace zel {

constexpr uint32_t kDeepBlockIdent = MakeIdent('D', 'e', 'e', 'p');
constexpr int32_t kAnnounceTarget = -1;

struct DeepEntry {
    int32_t target = 0;
    DeepWindow window;
    bool operator==(const DeepEntry&) const = default;
};

// Whether a reader takes the window back: extents within the bounds of deep_window.h, centres
// of decimal text within kMaxCentreText characters and within the range of doubles.
bool StorableDeepWindow(const DeepWindow& window);

// The records of one block that holds the entries (none for no entries).
std::vector<uint8_t> EncodeDeepBlock(const std::vector<DeepEntry>& entries);

// How reading the skipped records went.
struct DeepDecodeResult {
    std::vector<DeepEntry> entries;  // those read before any damage, in file order
    bool damaged = false;            // a block of ours broke a rule; the rest was left
    std::string reason;              // what broke, in a few words, for tests and fuzzing
};

// Reads the skipped records (a whole number of records). Entries must name one of `pictures`
// picture records, or the announce record when `hasAnnounce`, each at most once.
DeepDecodeResult DecodeDeepBlocks(const uint8_t* records, std::size_t size, int32_t pictures,
                                  bool hasAnnounce);

}  // namespace zel
