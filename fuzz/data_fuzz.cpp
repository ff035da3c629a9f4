// Data: a run of operations on one buffer, side by side with a plain model of what it holds.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <vector>

#include "foundation/data.h"
#include "fuzz_check.h"

namespace {

// Everything the buffer holds (read or not), where reading stands, and the two counters.
struct Model {
    std::vector<std::uint8_t> bytes;
    // Index into bytes, at most bytes.size(). Each step has to keep it so, or the unsigned
    // subtraction in unread() wraps.
    std::size_t read = 0;
    int aux = 0;
    int transfer = 0;

    std::size_t unread() const { return bytes.size() - read; }
};

// Appending a buffer to itself doubles its unread bytes: 300 become 38400 after seven rounds and
// 76800 after the eighth, and a ninth is passed over.
constexpr std::size_t kDoublingLimit = 1 << 16;

void checkSame(const kmx::Data& data, const Model& model) {
    KMX_FUZZ_CHECK(data.available() == model.unread());
    KMX_FUZZ_CHECK(data.readOffset() == model.read);
    // The pointer is null only when nothing is held at all: five bytes that have all been read
    // give available() 0 but still a non-null data().
    KMX_FUZZ_CHECK((data.data() == nullptr) == model.bytes.empty());
    if (data.data())
        KMX_FUZZ_CHECK(std::memcmp(data.data(), model.bytes.data() + model.read, model.unread()) ==
                       0);
    KMX_FUZZ_CHECK(data.getAuxCount() == model.aux && data.getTransferCount() == model.transfer);
}

void append(Model& model, const std::uint8_t* bytes, std::size_t count) {
    model.bytes.insert(model.bytes.end(), bytes, bytes + count);
}

// A second buffer with some of its bytes already read, as a datagram handed on would be.
kmx::Data partlyRead(FuzzedDataProvider& input, std::vector<std::uint8_t>& unread) {
    const std::vector<std::uint8_t> bytes =
        input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 64));
    kmx::Data other(bytes.empty() ? nullptr : bytes.data(), bytes.size());
    const unsigned skipped = input.ConsumeIntegralInRange<unsigned>(0, 70);
    other.skip(skipped, input.ConsumeBool());
    // A skip past the end leaves reading at the start: of 10 bytes, skipping 10 leaves none
    // unread, skipping 11 leaves all 10. Compacting does not change which bytes are unread.
    const std::size_t from = skipped <= bytes.size() ? skipped : 0;
    unread.assign(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end());
    return other;
}

// Applies one operation to both the buffer and the model, then compares them; a case that breaks
// early still reaches that comparison.
void step(FuzzedDataProvider& input, kmx::Data& data, Model& model) {
    switch (input.ConsumeIntegralInRange(0, 8)) {
        case 0: {  // bytes at the end
            const std::vector<std::uint8_t> bytes =
                input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 300));
            const std::uint8_t* end =
                data.append(bytes.empty() ? nullptr : bytes.data(), bytes.size());
            append(model, bytes.data(), bytes.size());
            // append returns the address just past the last byte held. With nothing held, data()
            // is null and the result is not looked at.
            if (!model.bytes.empty()) KMX_FUZZ_CHECK(end == data.data() + data.available());
            break;
        }
        case 1: {  // another buffer's unread bytes
            std::vector<std::uint8_t> unread;
            const kmx::Data other = partlyRead(input, unread);
            KMX_FUZZ_CHECK(other.available() == unread.size());
            // Appending a buffer returns the read offset, which the append itself does not move.
            KMX_FUZZ_CHECK(data.append(other) == model.read);
            append(model, unread.data(), unread.size());
            break;
        }
        case 2: {  // its own unread bytes (doubling: kept to a size worth checking)
            if (model.unread() > kDoublingLimit) break;
            // Copied first, because a vector's insert must not be given a range of the same
            // vector.
            const std::vector<std::uint8_t> unread(
                model.bytes.begin() + static_cast<std::ptrdiff_t>(model.read), model.bytes.end());
            KMX_FUZZ_CHECK(data.append(data) == model.read);
            append(model, unread.data(), unread.size());
            break;
        }
        case 3: {  // reading on, perhaps past the end (which stays put), perhaps compacting
            const unsigned count = input.ConsumeIntegralInRange<unsigned>(0, 400);
            const bool compact = input.ConsumeBool();
            data.skip(count, compact);
            if (count <= model.unread()) model.read += count;
            // Compacting happens even when the skip went too far. With 10 bytes held and 4 read, a
            // skip of 7 moves nothing, then the 4 read bytes are dropped and 6 remain at offset 0.
            if (compact) {
                model.bytes.erase(model.bytes.begin(),
                                  model.bytes.begin() + static_cast<std::ptrdiff_t>(model.read));
                model.read = 0;
            }
            break;
        }
        case 4: {  // the last bytes replaced and read again
            const std::vector<std::uint8_t> bytes =
                input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 300));
            const auto count = static_cast<unsigned>(bytes.size());
            // The limit is the unread bytes, not all those held: with 10 held and 6 read, up to 4
            // fit. A count of 3 moves reading to 7, passing over byte 6, and a count of 0 moves it
            // to the end.
            const bool fits = count <= model.unread();
            KMX_FUZZ_CHECK(data.overwriteTail(bytes.data(), count) == fits);
            if (fits) {
                model.read = model.bytes.size() - count;
                std::copy(bytes.begin(), bytes.end(),
                          model.bytes.begin() + static_cast<std::ptrdiff_t>(model.read));
            }
            break;
        }
        case 5:
            data.clear();
            // Clearing resets the read offset and both counters along with the bytes.
            model = Model();
            break;
        case 6:
            model.aux = input.ConsumeIntegral<int>();
            model.transfer = input.ConsumeIntegral<int>();
            data.setAuxCount(model.aux);
            data.setTransferCount(model.transfer);
            break;
        case 7: {  // a copy holds the same and goes on by itself
            kmx::Data copy = data;
            checkSame(copy, model);
            // The original is emptied while the copy lives, then assigned back from it. The model
            // stays unchanged, so the final comparison shows that the copy kept everything.
            data = kmx::Data();
            checkSame(data, Model());
            data = copy;
            break;
        }
        default: {  // a fresh buffer, null source included
            const std::vector<std::uint8_t> bytes =
                input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 64));
            const bool null = input.ConsumeBool();
            // A null source must give an empty buffer even when the size is not zero.
            data = kmx::Data(null ? nullptr : bytes.data(), bytes.size());
            model = Model();
            if (!null) append(model, bytes.data(), bytes.size());
            break;
        }
    }
    checkSame(data, model);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider input(bytes, size);
    kmx::Data data;
    Model model;
    checkSame(data, model);
    // Spent input yields only lowest values, which would mean appending nothing again and again,
    // so the run ends there.
    for (int steps = 0; steps < 64 && input.remaining_bytes() > 0; ++steps)
        step(input, data, model);
    return 0;
}
