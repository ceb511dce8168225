// Pictures kept in the database (the report-header logo, employee photos): the stored
// value as the readers take it, and the picture decoded as the forms and reports show it.

#include "FuzzTarget.h"
#include "db/StoredPicture.h"

#include <QImage>
#include <QImageReader>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    velmor::fuzz::FuzzInput input(data, size);
    QImageReader::setAllocationLimit(64); // MB: a picture claiming more is refused, as in the program
    const QByteArray picture = velmor::storedPictureBytes(input.restBytes());
    QImage image;
    image.loadFromData(picture);
    return 0;
}
