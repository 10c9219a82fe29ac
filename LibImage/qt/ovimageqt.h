// OVImageQt: an object that announces that an image must be created.
#pragma once

#include <QObject>

namespace Omvari {

class OVImageQt : public QObject
{
    Q_OBJECT

public:
    explicit OVImageQt(QObject* parent = nullptr);
    ~OVImageQt() override;

    // Emits create_image with the image's path.
    void requestImage(const QString& image);

signals:
    void create_image(QString image);
};

} // namespace Omvari
