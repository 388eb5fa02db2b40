#include "masterdata/MasterDataWindows.h"

void openCorpList(QWidget *) {}
std::optional<CorpPick> pickCorp(QWidget *) { return std::nullopt; }
