#include "app/document/SearchHit.h"

#include <utility>

SearchHit::SearchHit(CorvelCore::FoundImage found, std::shared_ptr<Frame> frame, QString id, QObject* parent)
    : QObject(parent), found_(std::move(found)), frame_(std::move(frame)), id_(std::move(id)) {}
