/*
 * Turns a detector session's outcome into Visit records for the history. read_visit is used for
 * reads and write_visit for write attempts. Both copy the road, the outcome and the identity, then
 * use put_image for the identifying words and image JSON. write_visit also records the segments as
 * they stand after a successful write.
 */
#include "history/Visit_builder.hpp"

namespace kw {

namespace {

bool has_segments(const Detector_image& image)
{
    return image.SEG_D || image.SEG_C || image.SEG_B;
}

void put_identity(Visit& visit, Detector_session& session)
{
    // An info and value pair of zero is taken as "not read" and leaves the identity unset.
    if (session.info() != 0 || session.value() != 0) {
        visit.info = session.info();
        visit.value = session.value();
    }
}

} // namespace

void put_image(Visit& visit, const Detector_image& image)
{
    namespace a = krv58::address;
    visit.WID = image.word(a::WID);
    visit.STATUS = image.word(a::STATUS);
    visit.D = image.word(a::D);
    visit.T = image.word(a::T);
    visit.U0 = image.word(a::U0);
    visit.UR = image.word(a::UR);
    visit.URC = image.word(a::URC);
    visit.CRC_D = image.word(a::CRC_D);
    visit.CRC_C = image.word(a::CRC_C);
    visit.CRC_B = image.word(a::CRC_B);
    // The session's identity takes precedence; the image only fills it when the session gave none.
    if (image.info && !visit.info) {
        visit.info = image.info;
        visit.value = image.value;
    }
    // An image with no segment at all is stored as "" rather than as JSON.
    visit.image = has_segments(image) ? image_to_json(image) : std::string();
}

Visit read_visit(Detector_session& session, const Visit_road& road, bool ok, const Temperature_reading* t,
                 const Dirt_reading* dirt)
{
    Visit visit;
    visit.road = road.road;
    visit.loop_address = road.loop_address;
    visit.kind = visit_kind::read;
    visit.ok = ok;
    if (!ok)
        visit.error = session.error();
    put_identity(visit, session);
    put_image(visit, session.procedures().image_as_read());
    // Temperatures and dirt are kept only when their reading says it was read, so a null pointer
    // and an unread reading are handled alike.
    if (t && t->read) {
        visit.T1 = t->T1;
        visit.T2 = t->T2;
    }
    if (dirt && dirt->read) {
        visit.dust = session.procedures().dust();
        visit.dirt_percent = dirt->percent;
    }
    return visit;
}

Visit write_visit(Detector_session& session, const Visit_road& road, const char* kind, const Detector_image& before,
                  bool ok)
{
    Visit visit;
    visit.road = road.road;
    visit.loop_address = road.loop_address;
    visit.kind = kind;
    visit.ok = ok;
    if (!ok)
        visit.error = session.error();
    put_identity(visit, session);
    put_image(visit, before);
    // A failed write keeps only the before-image, with no image_after.
    if (!ok)
        return visit;
    Detector_image after = session.procedures().image_as_read();
    if (!visit.WID && has_segments(after)) {
        // A write that read only what it needed before: who the detector is comes from the read-back.
        const std::string as_read = visit.image;
        put_image(visit, after);
        visit.image = as_read;
    }
    const std::string kind_text = kind;
    // Other kinds, such as write_UR and restore, keep the image read back from the detector as
    // their after-image.
    if (kind_text == visit_kind::write || kind_text == visit_kind::write_address) {
        // A verified configuration write leaves SEG_C as built from the values written.
        after = before;
        after.SEG_C = known_words(build_SEG_C_image(session.procedures().config()));
    }
    if (has_segments(after))
        visit.image_after = image_to_json(after);
    return visit;
}

} // namespace kw
