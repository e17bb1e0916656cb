#include "UndoBound.h"

#include <vector>

#include <QObject>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

namespace {

class THistory;

// A replacement's place in the document's undo stack. Qt deletes it when
// the step leaves the stack (redone no more, cleared), and the history then
// forgets the replacement.
class TMarker : public QAbstractUndoItem {
public:
    explicit TMarker(THistory* history);
    ~TMarker() override;
    void undo() override {}
    void redo() override {}

private:
    QPointer<QObject> history_;
};

// The replacements on a document's undo stack, oldest first, with the texts
// before and after each: what the history is made again from.
class THistory : public QObject {
public:
    struct TReplacement {
        QString Before;
        QString After;
        TMarker* Marker;
        qint64 Bytes;  // what it holds
    };

    explicit THistory(QTextDocument* document) : QObject(document), document_(document)
    {
        setObjectName(QStringLiteral("UndoBoundHistory"));
    }

    static THistory* Of(QTextDocument* document)
    {
        auto* history = document->findChild<THistory*>(QStringLiteral("UndoBoundHistory"), Qt::FindDirectChildrenOnly);
        return history ? history : new THistory(document);
    }

    void Add(QString before, const QString& after, TMarker* marker)
    {
        // The text before is the one after the last replacement unless it
        // was edited since: then the two share one copy.
        const bool shared = !replacements_.empty() && replacements_.back().After == before;
        if (shared)
            before = replacements_.back().After;
        // The document keeps every character put in, and this history the
        // texts, two bytes each; the undo steps take about a hundred bytes
        // a line, of the text taken out and of the one put in.
        const qint64 lines = before.count(QChar::ParagraphSeparator) + after.count(QChar::ParagraphSeparator) + 2;
        const qint64 bytes = qint64(sizeof(QChar)) * (2 * after.size() + (shared ? 0 : before.size())) + 100 * lines;
        replacements_.push_back({before, after, marker, bytes});
        if (int(replacements_.size()) > kUndoReplacements || Bytes(0) > kUndoReplacedBytes)
            KeepNewest();
    }

    void Forget(const TMarker* marker)
    {
        if (rebuilding_)
            return;
        for (auto it = replacements_.begin(); it != replacements_.end(); ++it)
            if (it->Marker == marker) {
                replacements_.erase(it);
                return;
            }
    }

private:
    // What the replacements from `first` on hold.
    qint64 Bytes(std::size_t first) const
    {
        qint64 bytes = 0;
        for (std::size_t i = first; i < replacements_.size(); ++i)
            bytes += replacements_[i].Bytes;
        return bytes;
    }

    // Half the bound's worth of the newest replacements, the history made
    // again from them alone.
    void KeepNewest()
    {
        std::size_t first = replacements_.size() - 1;
        while (first > 0 && int(replacements_.size() - first) < kUndoReplacements / 2 &&
               Bytes(first - 1) <= kUndoReplacedBytes / 2)
            --first;
        replacements_.erase(replacements_.begin(), replacements_.begin() + std::ptrdiff_t(first));

        rebuilding_ = true;
        // Set anew, the document drops its history and every character it
        // ever held; then the oldest text kept, and the steps from there.
        // Set so, a text counts as unsaved however far back it is undone.
        document_->setPlainText(replacements_.front().Before);
        for (std::size_t i = 0; i < replacements_.size(); ++i) {
            if (i > 0)
                Step(replacements_[i - 1].After, replacements_[i].Before);  // the hand edits between
            replacements_[i].Marker = Step(replacements_[i].Before, replacements_[i].After, true);
        }
        rebuilding_ = false;
    }

    // Turns the document's text `from` into `to` as one step, changing only
    // what differs; a replacement's step gets its marker.
    TMarker* Step(const QString& from, const QString& to, bool marked = false)
    {
        if (from == to && !marked)
            return nullptr;
        int prefix = 0;
        const int shorter = int(std::min(from.size(), to.size()));
        while (prefix < shorter && from[prefix] == to[prefix])
            ++prefix;
        int suffix = 0;
        while (suffix < shorter - prefix && from[from.size() - 1 - suffix] == to[to.size() - 1 - suffix])
            ++suffix;
        // Never between the halves of a surrogate pair.
        if (prefix > 0 && from[prefix - 1].isHighSurrogate())
            --prefix;
        if (suffix > 0 && from[from.size() - suffix].isLowSurrogate())
            --suffix;
        QTextCursor edit(document_);
        edit.beginEditBlock();
        edit.setPosition(prefix);
        edit.setPosition(int(from.size()) - suffix, QTextCursor::KeepAnchor);
        edit.insertText(to.mid(prefix, to.size() - prefix - suffix));
        TMarker* marker = nullptr;
        if (marked) {
            marker = new TMarker(this);
            document_->appendUndoItem(marker);
        }
        edit.endEditBlock();
        return marker;
    }

    QTextDocument* document_;
    std::vector<TReplacement> replacements_;
    bool rebuilding_ = false;
};

TMarker::TMarker(THistory* history) : history_(history) {}

TMarker::~TMarker()
{
    if (history_)
        static_cast<THistory*>(history_.data())->Forget(this);
}

}  // namespace

// A document without undo keeps no history to bound.
TBoundedReplacement::TBoundedReplacement(QTextDocument* document)
    : document_(document->isUndoRedoEnabled() ? document : nullptr)
{
    if (document_)
        before_ = document_->toRawText();
}

void TBoundedReplacement::Mark()
{
    if (!document_)
        return;
    auto* marker = new TMarker(THistory::Of(document_));
    marker_ = marker;
    document_->appendUndoItem(marker);
}

void TBoundedReplacement::Keep()
{
    // The text as the document holds it, its line breaks its own.
    if (marker_)
        THistory::Of(document_)->Add(before_, document_->toRawText(), static_cast<TMarker*>(marker_));
}
