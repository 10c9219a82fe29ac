// The announcement of an image to create.
#include "LibImage/qt/ovimageqt.h"

namespace Omvari {

OVImageQt::OVImageQt(QObject* parent)
    : QObject(parent)
{
}

OVImageQt::~OVImageQt() = default;

void OVImageQt::requestImage(const QString& image)
{
    emit create_image(image);
}

} // namespace Omvari
