#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "memory/MSP430_bootloader.hpp"

namespace kw::test {

// A scripted memory road for the procedures: a word-addressed flash with real flash
// rules (erase sets a segment to 0xFFFF, a write only clears bits), a log of every
// call, and per-(operation, address) queues of result codes to fail calls with.
class Fake_bootloader final : public MSP430_bootloader {
public:
    // Each operation is logged under its own tag, so calls_of() can pick out one kind.
    enum class Op { read, write, erase, read_value };
    // One logged request; result is the code the fake answered with, whether or not flash changed.
    struct Call {
        Op op;
        std::uint32_t address; // or value number
        // For write, the words written; for read_value, the values w1 held when passed in; for
        // read and erase, 0.
        std::uint16_t word1;
        std::uint16_t word2;
        int result;
    };
    // One scripted read_value reply; the words are handed out only when result is OK.
    struct Value_answer {
        int result;
        std::uint16_t word1;
        std::uint16_t word2;
    };

    std::map<std::uint32_t, std::uint16_t> flash; // missing words read as 0xFFFF
    std::vector<Call> calls;
    // When true, writes are still logged and still answer their scripted code, but flash stays as
    // it was.
    bool ignore_writes = false;
    std::map<std::int32_t, std::deque<Value_answer>> value_answers; // read_value, in order; OK 0 0 when empty

    // ready_ lives in the base class; setting it makes open() succeed for any name.
    Fake_bootloader() { ready_ = true; }

    // The next `times` calls of op at address answer `code` instead of working.
    void fail(Op op, std::uint32_t address, int times, int code = NO_ANSWER)
    {
        // Codes go onto the back of the (op, address) queue, so repeated fail() calls add up
        // rather than replace. The address must be given already masked to 16 bits, since
        // scripted() is looked up with the masked address.
        auto& q = scripted_[{op, address}];
        for (int i = 0; i < times; ++i)
            q.push_back(code);
    }
    // A fixed code wins over the queue in scripted(), and queued codes for the same key are not
    // used up while it stays set.
    void fail_always(Op op, std::uint32_t address, int code = NO_ANSWER) { always_[{op, address}] = code; }

    std::uint16_t word(std::uint32_t address) const
    {
        const auto it = flash.find(address);
        return it == flash.end() ? 0xFFFF : it->second;
    }
    // Image needs size() and operator[]; word i lands at base + 2i, e.g. words {a, b} at 0x1040
    // fill 0x1040 and 0x1042.
    template <class Image> void put(std::uint32_t base, const Image& words)
    {
        for (std::size_t i = 0; i < words.size(); ++i)
            flash[base + 2 * std::uint32_t(i)] = words[i];
    }
    // The image's length comes from its default-constructed size, so this suits fixed-size arrays;
    // unwritten words come back as 0xFFFF.
    template <class Image> Image segment(std::uint32_t base) const
    {
        Image image{};
        for (std::size_t i = 0; i < image.size(); ++i)
            image[i] = word(base + 2 * std::uint32_t(i));
        return image;
    }
    // Keeps the log order of the matching calls.
    std::vector<Call> calls_of(Op op) const
    {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.op == op)
                out.push_back(c);
        return out;
    }

    bool open(const std::string&) override { return ready_; }
    int read_2_words(std::int32_t address, std::uint16_t& w1, std::uint16_t& w2) override
    {
        // Only the low 16 bits count, so 0x11040 and 0x1040 reach the same word and the same
        // scripted key.
        const auto a = std::uint32_t(address) & 0xFFFF;
        const int r = scripted(Op::read, a);
        // The call is logged before any data moves, so failed reads show up in the log too; on
        // failure w1 and w2 keep whatever the caller had.
        calls.push_back({Op::read, a, 0, 0, r});
        if (r == OK) {
            w1 = word(a);
            w2 = word(a + 2);
        }
        return r;
    }
    int write_2_words(std::int32_t address, std::uint16_t w1, std::uint16_t w2) override
    {
        const auto a = std::uint32_t(address) & 0xFFFF;
        const int r = scripted(Op::write, a);
        calls.push_back({Op::write, a, w1, w2, r});
        if (r == OK && !ignore_writes) {
            // ANDing models flash programming, which can only clear bits: 0x00FF written with
            // 0x0F0F leaves 0x000F, and restoring set bits needs an erase.
            flash[a] = word(a) & w1;
            flash[a + 2] = word(a + 2) & w2;
        }
        return r;
    }
    int erase_sector(std::uint32_t address) override
    {
        const auto a = address & 0xFFFF;
        const int r = scripted(Op::erase, a);
        calls.push_back({Op::erase, a, 0, 0, r});
        if (r == OK) {
            // Addresses 0x1000 to 0x10FF erase 64-byte segments and all others 512-byte ones, e.g.
            // 0x1046 clears 0x1040 to 0x107E and 0xFC10 clears 0xFC00 to 0xFDFE.
            const std::uint32_t size = (a >= 0x1000 && a < 0x1100) ? 64 : 512;
            const std::uint32_t base = a - a % size;
            // Words are stored as explicit 0xFFFF entries rather than removed; either way word()
            // answers 0xFFFF.
            for (std::uint32_t x = base; x < base + size; x += 2)
                flash[x] = 0xFFFF;
        }
        return r;
    }
    int irq_write() override { return OK; }
    int get_info(std::int32_t& info, std::int32_t& value) override
    {
        // Fixed identity answers; the copy tests set the same pair with set_identity.
        info = 62;
        value = 0x1234;
        return OK;
    }
    int get_info2(std::int32_t&, std::int32_t&) override { return DATA_ERROR; }
    int read_value(std::int32_t number, std::uint16_t& w1, std::uint16_t& w2) override
    {
        // An empty or unset queue answers OK with both words 0; operator[] creates the queue on
        // first use.
        Value_answer answer{OK, 0, 0};
        auto& q = value_answers[number];
        if (!q.empty()) {
            answer = q.front();
            q.pop_front();
        }
        // w1 and w2 are logged before they are overwritten, so tests see the request words the
        // caller sent.
        calls.push_back({Op::read_value, std::uint32_t(number), w1, w2, answer.result});
        if (answer.result == OK) {
            w1 = answer.word1;
            w2 = answer.word2;
        }
        return answer.result;
    }

private:
    int scripted(Op op, std::uint32_t address)
    {
        // A fixed code is checked first, then the queue front is used once; with neither, the call
        // succeeds.
        if (const auto it = always_.find({op, address}); it != always_.end())
            return it->second;
        auto& q = scripted_[{op, address}];
        if (q.empty())
            return OK;
        const int r = q.front();
        q.pop_front();
        return r;
    }
    std::map<std::pair<Op, std::uint32_t>, std::deque<int>> scripted_;
    std::map<std::pair<Op, std::uint32_t>, int> always_;
};

} // namespace kw::test
