#include "document/deep_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/big_float.h"
#include "model/little_endian.h"

namespace zel {

namespace {

constexpr std::size_t kBlockHeaderBytes = 16;
// Binary exponent of the largest double.
constexpr mpfr_exp_t kMaxCentreExponent = 1024;

void PutLe64(std::vector<uint8_t>& out, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void PutWord(std::vector<uint8_t>& out, uint32_t value)
{
    PutLe64(out, value);
    out.resize(out.size() - 4);
}

void PutWide(std::vector<uint8_t>& out, const WideNumber& value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value.mantissa, sizeof bits);
    PutLe64(out, bits);
    PutLe64(out, uint64_t(value.exponent));
}

void PutText(std::vector<uint8_t>& out, const std::string& text)
{
    PutWord(out, uint32_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// A centre inside the range of doubles: beyond it no window rounds to finite bounds, and
// rounding it would cost work that grows with its exponent.
bool CentreInRange(const std::string& text)
{
    BigFloat value(64);
    return value.SetDecimal(text) &&
           (mpfr_zero_p(value.get()) || mpfr_get_exp(value.get()) <= kMaxCentreExponent);
}

bool ExtentInRange(const WideNumber& value)
{
    return value.mantissa >= 0.5 && value.mantissa < 1.0 && value.exponent >= kMinDeepExponent &&
           value.exponent <= kMaxDeepExponent;
}

// Reads the entries of one block, never past its end.
class EntryReader {
public:
    EntryReader(const uint8_t* at, std::size_t size) : at_(at), left_(size) {}

    std::size_t Left() const { return left_; }

    bool Word(uint32_t& value)
    {
        if (left_ < 4)
            return false;
        value = GetLe32(at_);
        Skip(4);
        return true;
    }

    bool Long(uint64_t& value)
    {
        uint32_t low = 0, high = 0;
        if (left_ < 8 || !Word(low) || !Word(high))
            return false;
        value = uint64_t(high) << 32 | low;
        return true;
    }

    // A width or height: a positive normalised mantissa and an exponent within the bounds.
    bool Extent(WideNumber& value)
    {
        uint64_t bits = 0, exponent = 0;
        if (!Long(bits) || !Long(exponent))
            return false;
        WideNumber read;
        std::memcpy(&read.mantissa, &bits, sizeof read.mantissa);
        read.exponent = int64_t(exponent);
        if (!ExtentInRange(read))
            return false;
        value = read;
        return true;
    }

    // A decimal number of at most kMaxCentreText characters.
    bool Text(std::string& value)
    {
        uint32_t length = 0;
        if (!Word(length) || length == 0 || length > kMaxCentreText || length > left_)
            return false;
        const std::string_view text(reinterpret_cast<const char*>(at_), length);
        Skip(length);
        return ReadDecimal(text, value) && CentreInRange(value);
    }

private:
    void Skip(std::size_t n)
    {
        at_ += n;
        left_ -= n;
    }

    const uint8_t* at_;
    std::size_t left_;
};

}  // namespace

bool StorableDeepWindow(const DeepWindow& window)
{
    return window.IsSet() && ExtentInRange(window.width) && ExtentInRange(window.height) &&
           window.centreRe.size() <= kMaxCentreText && window.centreIm.size() <= kMaxCentreText &&
           !window.centreIm.empty() && CentreInRange(window.centreRe) &&
           CentreInRange(window.centreIm);
}

std::vector<uint8_t> EncodeDeepBlock(const std::vector<DeepEntry>& entries)
{
    if (entries.empty())
        return {};
    std::vector<uint8_t> out(kBlockHeaderBytes);
    for (const DeepEntry& e : entries) {
        PutWord(out, uint32_t(e.target));
        PutWide(out, e.window.width);
        PutWide(out, e.window.height);
        PutText(out, e.window.centreRe);
        PutText(out, e.window.centreIm);
    }
    const std::size_t bytes = out.size() - kBlockHeaderBytes;
    const std::size_t records = (out.size() + kRecordSize - 1) / kRecordSize;
    out.resize(records * kRecordSize);
    PutLe32(out.data(), kDeepBlockIdent);
    PutLe32(out.data() + 4, uint32_t(records));
    PutLe32(out.data() + 8, uint32_t(bytes));
    PutLe32(out.data() + 12, uint32_t(entries.size()));
    return out;
}

DeepDecodeResult DecodeDeepBlocks(const uint8_t* records, std::size_t size, int32_t pictures,
                                  bool hasAnnounce)
{
    DeepDecodeResult result;
    auto damaged = [&result](const char* reason) {
        result.damaged = true;
        result.reason = reason;
        return result;
    };
    std::vector<bool> taken(std::size_t(std::max(pictures, 0)), false);
    bool announceTaken = false;
    std::size_t at = 0;
    while (size - at >= kRecordSize) {
        const uint8_t* block = records + at;
        if (GetLe32(block) != kDeepBlockIdent) {
            at += kRecordSize;
            continue;
        }
        const uint32_t length = GetLe32(block + 4);
        if (length < 1 || length > (size - at) / kRecordSize)
            return damaged("the block runs past the skipped records");
        const std::size_t room = std::size_t(length) * kRecordSize - kBlockHeaderBytes;
        const uint32_t bytes = GetLe32(block + 8);
        if (bytes > room)
            return damaged("the entries run past their block");
        const uint32_t count = GetLe32(block + 12);
        EntryReader reader(block + kBlockHeaderBytes, bytes);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t target = 0;
            DeepEntry entry;
            if (!reader.Word(target) || !reader.Extent(entry.window.width) ||
                !reader.Extent(entry.window.height) || !reader.Text(entry.window.centreRe) ||
                !reader.Text(entry.window.centreIm))
                return damaged("an entry is cut short or holds a value out of bounds");
            entry.target = int32_t(target);
            if (entry.target == kAnnounceTarget && hasAnnounce && !announceTaken) {
                announceTaken = true;
            } else if (entry.target >= 0 && entry.target < pictures &&
                       !taken[std::size_t(entry.target)]) {
                taken[std::size_t(entry.target)] = true;
            } else {
                return damaged("an entry names no picture of the file, or one named before");
            }
            result.entries.push_back(std::move(entry));
        }
        if (reader.Left() != 0)
            return damaged("bytes are left over after the entries");
        at += std::size_t(length) * kRecordSize;
    }
    return result;
}

}  // namespace zel
