#include "AppIcon.h"

#include <map>

#include <QCoreApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace {

// The icon's files, one for each size, read the first time a size is drawn:
// a platform that never draws the icon (offscreen) never decodes it, and the
// others decode only the sizes they ask for.
class TFileIconEngine : public QIconEngine {
public:
    explicit TFileIconEngine(std::map<int, QString> files) : files_(std::move(files)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // The smallest file at least as large as asked, else the largest.
        const int side = qMax(size.width(), size.height());
        auto file = files_.lower_bound(side);
        if (file == files_.end())
            file = std::prev(files_.end());
        QPixmap& decoded = decoded_[file->first];
        if (decoded.isNull())
            decoded.load(file->second);
        const QPixmap normal = decoded.size() == size || decoded.isNull()
                                   ? decoded
                                   : decoded.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // A disabled or selected icon as Qt makes it from the normal one.
        if (mode != QIcon::Normal && !normal.isNull())
            return QIcon(normal).pixmap(size, mode, state);
        return normal;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        for (auto file = files_.rbegin(); file != files_.rend(); ++file)
            if (file->first <= size.width() && file->first <= size.height())
                return {file->first, file->first};
        return size.boundedTo(QSize(files_.begin()->first, files_.begin()->first));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (auto file = files_.rbegin(); file != files_.rend(); ++file)
            sizes.push_back({file->first, file->first});
        return sizes;
    }

    QIconEngine* clone() const override { return new TFileIconEngine(*this); }
    QString key() const override { return QStringLiteral("TFileIconEngine"); }

private:
    std::map<int, QString> files_;  // by the side of their square
    std::map<int, QPixmap> decoded_;
};

QIcon* icon = nullptr;

}  // namespace

// Made on first use and kept until the application goes.
const QIcon& KodrelIcon()
{
    if (!icon) {
        std::map<int, QString> files;
        for (int size : {128, 96, 72, 64, 48, 32})
            files[size] = QStringLiteral(":/icons/kodrel-%1.png").arg(size);
        icon = new QIcon(new TFileIconEngine(std::move(files)));
        qAddPostRoutine([] {
            delete icon;
            icon = nullptr;
        });
    }
    return *icon;
}
