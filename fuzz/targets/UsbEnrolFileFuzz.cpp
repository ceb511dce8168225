// USB-stick enrolment files ("AFP_001.DAT") in both layouts: every record and name of an
// image that loads.

#include "EnrolImage.h"
#include "FuzzTarget.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace ondrasil;
    velmor::fuzz::FuzzInput input(data, size);
    const ImageLayout layout = input.byte() & 1 ? ImageLayout::Colour : ImageLayout::Plain;
    std::unique_ptr<EnrolImage> image;
    if (EnrolImage::fromFile(input.rest(), layout, image) != 1 || !image)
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
