/*
 * Turns a cloud record into one line of labelled text for the log.
 */
#include "data/profile/FirebaseEntity.h"

#include "platform/base/Format.h"

namespace Pelkan {

// Arguments are matched to the numbered places by position, 0 to 15, so a new field must be added
// to both lists. A missing login time prints as empty text.
std::string FirebaseEntity::ToString() const {
	namespace Format = Engine::Format;
	return Format::Fill(
	    "Id:{0},AccountType:{1},得分:{2},等级:{3},金币:{4},名言等级:{5},,名称:{6},图像:{7},评分:{8},"
	    "消费:${9},去广告:{10},最后游戏时间:{11},最后登陆时间:{12},已购买商品:{13},玩过每日挑战:{14},"
	    "备注:{15}",
	    Id, AccountType == Gridwell::AccountType::Facebook ? "Facebook" : "Anonymous", GameScore, PassedLevel, Coins,
	    PassedQuoteLevelNum, Name, HeadImage, MarkScore, Costs, RemoveAds, Format::DateTimeText(LastOpenTime),
	    LastLoginTime ? Format::DateTimeText(*LastLoginTime) : std::string(), PurchasedIds, HasPlayDailyPuzzle, Remark);
}

} // namespace Pelkan
