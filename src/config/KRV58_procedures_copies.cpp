// The copy of a detector's memory kept before every write.
#include "config/Image_keeper.hpp"
#include "config/KRV58_procedures.hpp"

namespace kw {
namespace {

constexpr const char* nothing_read_text =
    "Nie można zachować kopii pamięci czujki: konfiguracja nie została odczytana. Zapis nie został rozpoczęty.";
constexpr const char* copy_failed_text = "Nie udało się zachować kopii pamięci czujki przed zapisem: ";
constexpr const char* not_started_text = ". Zapis nie został rozpoczęty.";

// Words read just now replace the same words of the earlier read.
void merge(std::optional<Image_words>& into, const std::optional<Image_words>& fresh)
{
    if (!fresh)
        return;
    if (!into)
        into = Image_words{};
    for (std::size_t i = 0; i < fresh->size(); ++i)
        if ((*fresh)[i])
            (*into)[i] = (*fresh)[i];
}

} // namespace

void KRV58_procedures::set_identity(std::int32_t info, std::int32_t value)
{
    info_ = info;
    value_ = value;
}

void KRV58_procedures::forget_detector()
{
    info_.reset();
    value_.reset();
    read_image_ = Detector_image{};
    last_kept_.reset();
    last_kept_path_.clear();
    kept_path_.clear();
    kept_SEG_D_.reset();
}

Detector_image KRV58_procedures::image_as_read() const
{
    Detector_image image = read_image_;
    image.info = info_;
    image.value = value_;
    return image;
}

// The same memory of the same detector is kept once: a write retried cycle after
// cycle on a production line does not fill the folder.
bool KRV58_procedures::keep_copy(const char* before, const Detector_image& fresh)
{
    kept_path_.clear();
    if (!keeper_)
        return true;
    Detector_image image = image_as_read();
    merge(image.SEG_D, fresh.SEG_D);
    merge(image.SEG_C, fresh.SEG_C);
    merge(image.SEG_B, fresh.SEG_B);
    image.before = before;
    if (!image.SEG_D && !image.SEG_C && !image.SEG_B) {
        error_text_ = nothing_read_text;
        return false;
    }
    if (last_kept_ && last_kept_->same_memory(image)) {
        kept_path_ = last_kept_path_;
        return true;
    }
    std::string where, error;
    if (!keeper_->keep(image, where, error)) {
        error_text_ = copy_failed_text + error + not_started_text;
        return false;
    }
    last_kept_ = image;
    last_kept_path_ = kept_path_ = where;
    if (image.SEG_D && segment_crc_matches(krv58::SEG_D, *image.SEG_D))
        kept_SEG_D_ = image.SEG_D;
    return true;
}

} // namespace kw
