#include "connect/ui_poster.h"

#include <QMetaObject>
#include <QObject>

namespace tarvel {

void UiPoster::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (target_ == nullptr || !work) {
        return;
    }
    QMetaObject::invokeMethod(
        target_, [work = std::move(work)] { work(); }, Qt::QueuedConnection);
}

void UiPoster::close() {
    std::lock_guard lock(mutex_);
    target_ = nullptr;
}

}  // namespace tarvel
