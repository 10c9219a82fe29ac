// OVImageBrowserQt: a scene of named images and which of them are selected.
#pragma once

#include <QGraphicsScene>
#include <QPointF>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace Omvari {

// Every image item is selectable and carries its name as item data key 0.
// The selection follows the browsing order, holds each name once, and its
// first name is the current image; each selected image gets a red frame.
class OVImageBrowserQt : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit OVImageBrowserQt(QObject* parent = nullptr);
    ~OVImageBrowserQt() override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // The browsed images' names, in browsing order.
    void setImageNames(const std::vector<std::string>& names);
    const std::vector<std::string>& imageNames() const;
    const QStringList& selection() const;
    // Where the last press on an image was; (0, 0) for none.
    void setPressPosition(const QPointF& position);
    QPointF pressPosition() const;
    int frameCount() const;
    QGraphicsItem* frame(int index) const;

    // Replaces the frames by one per selected name that has an item, and
    // selects those items.  OVErrC_ok.
    int markSelected();
    // Makes the topmost image at the position the only selected one.
    int selectAt(const QPointF& position);

signals:
    void image_selected(QString imageName);

public slots:
    void selected_changed();

private:
    void removeFrames();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
