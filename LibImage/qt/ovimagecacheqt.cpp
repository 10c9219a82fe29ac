// The image cache's relay of creation requests.
#include "LibImage/qt/ovimagecacheqt.h"

namespace Omvari {

OVImageCacheQt::OVImageCacheQt(QObject* parent)
    : QThread(parent)
{
}

OVImageCacheQt::~OVImageCacheQt() = default;

void OVImageCacheQt::image_needs_creating(QString pathname)
{
    emit create_image(pathname);
}

} // namespace Omvari
