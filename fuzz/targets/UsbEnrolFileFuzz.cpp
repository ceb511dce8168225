// USB-stick enrolment files ("AFP_001.DAT") in both layouts: every record and name of an
// image that loads. The first byte chooses the layout (bit 0) and the input's form
// (bit 1): the file as it is, or the file without the 0xFF bytes at its end (the unused
// entries of its tables), which are put back up to the size its counts need, up to
// kLongestPadded (a head counting thousands of templates is left as it is: the bytes put
// back would take the time of the whole run). The second form lets a few hundred bytes
// stand for a file of hundreds of kilobytes that loads.

#include "EnrolImage.h"
#include "EnrolRecords.h"
#include "FuzzTarget.h"
#include "vemlink/LinkFrames.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The colour layout's tables and room for a hundred templates.
constexpr std::size_t kLongestPadded = 640 * 1024;

// The size the counts of a file's head need (records and tables), or 0 without a head.
std::size_t neededSize(const std::uint8_t *head, std::size_t size, ondrasil::ImageLayout layout)
{
    using namespace ondrasil;
    if (size < kImageHeadSize)
        return 0;
    const std::size_t templates = vemlink::getU16(head);
    const std::size_t values = vemlink::getU16(head + 2) + vemlink::getU16(head + 4);
    return kImageHeadSize + templates * kTemplateSize + values * kValueRecordSize + kUserTableSize +
           glyphTableSize(layout) + kNameTableSize;
}

// The file of `size` bytes that starts with `bytes` and goes on with 0xFF. One buffer
// holds every input's file: a new one for each input would be mapped and released again
// (the sanitizer's allocator maps every block over 128 KiB on its own), which took most
// of an input's time. Its bytes past the file's end are poisoned, so a read past the end
// is seen as with a buffer of its own.
const std::vector<std::uint8_t> &fileOf(const std::uint8_t *bytes, std::size_t length, std::size_t size)
{
    static std::vector<std::uint8_t> buffer;
    ASAN_UNPOISON_MEMORY_REGION(buffer.data(), buffer.capacity());
    buffer.assign(size, 0xFF);
    std::copy(bytes, bytes + length, buffer.begin());
    ASAN_POISON_MEMORY_REGION(buffer.data() + buffer.size(), buffer.capacity() - buffer.size());
    return buffer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace ondrasil;
    const std::uint8_t choice = size > 0 ? data[0] : 0;
    const ImageLayout layout = choice & 1 ? ImageLayout::Colour : ImageLayout::Plain;
    const std::uint8_t *bytes = size > 0 ? data + 1 : data;
    const std::size_t length = size > 0 ? size - 1 : 0;
    const std::size_t needed = choice & 2 ? neededSize(bytes, length, layout) : 0;
    const std::vector<std::uint8_t> &file =
        fileOf(bytes, length, needed <= kLongestPadded ? std::max(length, needed) : length);
    std::unique_ptr<EnrolImage> image;
    if (EnrolImage::fromFile(file, layout, image) != 1 || !image)
        return 0;
    for (std::size_t i = 0; i < image->recordCount(); ++i) {
        const ImageRecord record = image->record(i);
        if (record.bytes.size() >= 8) {
            const std::uint32_t enrol = static_cast<std::uint32_t>(record.bytes[4]) |
                                        static_cast<std::uint32_t>(record.bytes[5]) << 8 |
                                        static_cast<std::uint32_t>(record.bytes[6]) << 16 |
                                        static_cast<std::uint32_t>(record.bytes[7]) << 24;
            image->nameText(enrol);
            image->attribute(enrol);
        }
    }
    return 0;
}
