// OVImageCacheQt: the thread object that passes requests to create images on.
#pragma once

#include <QThread>

namespace Omvari {

// A request that reaches the cache's object goes out again unchanged to
// whoever creates images; across threads through a queued connection.
class OVImageCacheQt : public QThread
{
    Q_OBJECT

public:
    explicit OVImageCacheQt(QObject* parent = nullptr);
    ~OVImageCacheQt() override;

signals:
    void create_image(QString image);

public slots:
    void image_needs_creating(QString pathname);
};

} // namespace Omvari
