#pragma once
// Fake_hidraw: one emulated /dev/hidrawN (64-byte reports, no report numbers) that the
// real hidapi hidraw backend enumerates, opens, writes and reads, inside a umockdev
// testbed (the test binary runs under umockdev-wrapper).
//
//   Fake_hidraw dev(testbed, 0, {0xABCD, 0xBBBB, 0x0100, "Acme", "Dongle"});
//   dev.on_output = [](Fake_hidraw& d, const Hidraw_report& r) { d.push_input(...); };
//
// on_output runs on the testbed's worker thread for every report written (report
// number included, 65 bytes); push_input queues one 64-byte input report.
//
// How the emulation works, and why: the node is a PTY owned by the testbed, whose
// ioctl handler gets one call per read()/write(), so report boundaries hold. hidapi
// poll()s the fd, which umockdev does not wrap: a "doorbell" byte written to the PTY
// makes it readable, and the read handler drains it. hidapi's string queries fstat()
// the fd, which umockdev 0.17 does not wrap either, so /sys/dev/char/<pty> is pointed
// at the hidraw device. Unplugging removes the sysfs records and fails further
// transfers (read EIO, write ENODEV), as hidraw does.
#include <umockdev.h>

#include <fcntl.h>
#include <linux/hidraw.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kw::test {

using Hidraw_report = std::vector<unsigned char>;

struct Hidraw_identity {
    unsigned vendor_id = 0xABCD;
    unsigned product_id = 0xBBBB;
    unsigned release = 0x0100; // bcdDevice
    std::string manufacturer = "Acme Corp";
    std::string product = "Acme Widget";
    std::string serial = "SN0001";
};

class Fake_hidraw {
public:
    // Vendor-defined usage page, one 64-byte input and one 64-byte output report, no report numbers.
    static inline const Hidraw_report report_descriptor = {
        0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
        0x95, 0x40, 0x09, 0x01, 0x81, 0x02, 0x95, 0x40, 0x09, 0x01, 0x91, 0x02, 0xC0};

    std::function<void(Fake_hidraw&, const Hidraw_report&)> on_output;

    // n: the node number (/dev/hidrawN), unique within the testbed.
    Fake_hidraw(UMockdevTestbed* testbed, int n, const Hidraw_identity& id)
        : testbed_(testbed), node_("/dev/hidraw" + std::to_string(n)), id_(id)
    {
        add_sysfs_records(n);
        master_ = umockdev_testbed_get_dev_fd(testbed_, node_.c_str()); // PTY master, owned by the testbed
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (slave_ < 0)
            throw std::runtime_error("cannot open the pty of " + node_);
        point_devnum_at_node();

        handler_ = umockdev_ioctl_base_new();
        g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(&Fake_hidraw::handle_ioctl), this);
        g_signal_connect(handler_, "handle-read", G_CALLBACK(&Fake_hidraw::handle_read), this);
        g_signal_connect(handler_, "handle-write", G_CALLBACK(&Fake_hidraw::handle_write), this);
        g_signal_connect(handler_, "client-connected", G_CALLBACK(&Fake_hidraw::client_connected), this);
        GError* err = nullptr;
        if (!umockdev_testbed_attach_ioctl(testbed_, node_.c_str(), handler_, &err))
            throw std::runtime_error(err->message);
    }

    ~Fake_hidraw()
    {
        // The handlers run on the testbed's worker thread: cut them off first, then wait
        // out one that is still running, so none can reach this object once it is gone.
        g_signal_handlers_disconnect_by_data(handler_, this);
        { std::lock_guard running(handler_mutex_); }
        umockdev_testbed_detach_ioctl(testbed_, node_.c_str(), nullptr);
        {
            std::lock_guard lock(mutex_);
            g_clear_object(&pending_read_);
        }
        g_object_unref(handler_);
        close(slave_);
    }

    Fake_hidraw(const Fake_hidraw&) = delete;
    Fake_hidraw& operator=(const Fake_hidraw&) = delete;

    // Device to host: one input report (what hid_read returns).
    void push_input(const Hidraw_report& r)
    {
        std::lock_guard lock(mutex_);
        if (unplugged_)
            return;
        if (pending_read_) {
            deliver(pending_read_, r);
            g_clear_object(&pending_read_);
            return;
        }
        in_.push_back(r);
        ring_doorbell();
    }

    // Host to device: the next report written (report number included).
    std::optional<Hidraw_report> pop_output(int timeout_ms = 1000)
    {
        std::unique_lock lock(mutex_);
        if (!written_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return !out_.empty(); }))
            return std::nullopt;
        Hidraw_report r = out_.front();
        out_.pop_front();
        return r;
    }

    std::size_t output_count() const
    {
        std::lock_guard lock(mutex_);
        return outputs_;
    }

    const std::string& devnode() const { return node_; }

    // The device vanishes from enumeration; open handles get errors from now on.
    // Safe to call from on_output.
    void unplug()
    {
        std::lock_guard lock(mutex_);
        if (unplugged_)
            return;
        unplugged_ = true;
        umockdev_testbed_remove_device(testbed_, hid_dir_.c_str());
        if (pending_read_) {
            umockdev_ioctl_client_complete(pending_read_, -1, EIO);
            g_clear_object(&pending_read_);
        } else {
            ring_doorbell(); // wakes a poll()ing reader, whose read then fails
        }
    }

private:
    void add_sysfs_records(int n)
    {
        char hidname[64], usb[64], ids[64], vp[128];
        std::snprintf(usb, sizeof usb, "/devices/pci0000:00/0000:00:14.0/usb1/1-%d", n + 1);
        std::snprintf(hidname, sizeof hidname, "0003:%04X:%04X.%04X", id_.vendor_id, id_.product_id, n + 1);
        std::snprintf(ids, sizeof ids, "0003:0000%04X:0000%04X", id_.vendor_id, id_.product_id);
        std::snprintf(vp, sizeof vp, "A: idVendor=%04x\nA: idProduct=%04x\nA: bcdDevice=%04x\n", id_.vendor_id,
                      id_.product_id, id_.release);
        const std::string intf = std::string(usb) + "/1-" + std::to_string(n + 1) + ":1.0";
        const std::string hid = intf + "/" + hidname;
        hid_dir_ = "/sys" + hid;
        sys_hidraw_ = hid_dir_ + "/hidraw/hidraw" + std::to_string(n);
        std::string rd;
        for (unsigned char b : report_descriptor) {
            char h[3];
            std::snprintf(h, sizeof h, "%02X", b);
            rd += h;
        }
        const std::string record =
            "P: " + hid + "/hidraw/hidraw" + std::to_string(n) + "\nN: hidraw" + std::to_string(n) +
            "\nE: DEVNAME=" + node_ + "\nE: SUBSYSTEM=hidraw\nE: MAJOR=241\nE: MINOR=" + std::to_string(n) +
            "\nA: dev=241:" + std::to_string(n) + "\nL: device=../../../" + hidname + "\n\n" +
            "P: " + hid + "\nE: SUBSYSTEM=hid\nE: HID_ID=" + ids + "\nE: HID_NAME=" + id_.manufacturer + " " +
            id_.product + "\nE: HID_UNIQ=" + id_.serial + "\nH: report_descriptor=" + rd + "\n\n" +
            "P: " + intf + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\nA: bInterfaceNumber=00\n\n" +
            "P: " + usb + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n" + vp + "A: manufacturer=" +
            id_.manufacturer + "\nA: product=" + id_.product + "\nA: serial=" + id_.serial + "\n\n";
        GError* err = nullptr;
        if (!umockdev_testbed_add_from_string(testbed_, record.c_str(), &err))
            throw std::runtime_error(err->message);
    }

    // umockdev 0.17 does not wrap fstat(): hidapi then sees the PTY's device number,
    // so /sys/dev/char/<pty major:minor> must lead to the hidraw record. Newer
    // umockdev reports the record's own number, which resolves by itself.
    void point_devnum_at_node()
    {
        struct stat pty {}, via_node {};
        fstat(slave_, &pty);
        const int fd = open(node_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); // through the preload
        if (fd < 0 || fstat(fd, &via_node) != 0)
            throw std::runtime_error("cannot open " + node_);
        close(fd);
        if (via_node.st_rdev != pty.st_rdev)
            return;
        const std::string mm = std::to_string(major(pty.st_rdev)) + ":" + std::to_string(minor(pty.st_rdev));
        umockdev_testbed_set_property_int(testbed_, sys_hidraw_.c_str(), "MAJOR", int(major(pty.st_rdev)));
        umockdev_testbed_set_property_int(testbed_, sys_hidraw_.c_str(), "MINOR", int(minor(pty.st_rdev)));
        umockdev_testbed_set_attribute(testbed_, sys_hidraw_.c_str(), "dev", mm.c_str());
        gchar* sys = umockdev_testbed_get_sys_dir(testbed_);
        const std::string dir = std::string(sys) + "/dev/char";
        g_free(sys);
        g_mkdir_with_parents(dir.c_str(), 0755);
        const std::string target = "../.." + sys_hidraw_.substr(4);
        if (symlink(target.c_str(), (dir + "/" + mm).c_str()) != 0 && errno != EEXIST)
            throw std::runtime_error("cannot link /sys/dev/char/" + mm);
    }

    void ring_doorbell() // caller holds mutex_
    {
        if (write(master_, "", 1) != 1)
            std::perror("doorbell");
    }

    void drain_doorbell() // caller holds mutex_
    {
        pollfd p{slave_, POLLIN, 0};
        char b;
        poll(&p, 1, 1000); // the byte may still be in the tty flip buffer
        if (read(slave_, &b, 1) != 1)
            std::perror("doorbell drain");
    }

    static void deliver(UMockdevIoctlClient* c, const Hidraw_report& r)
    {
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(c);
        const std::size_t n = std::min(r.size(), std::size_t(arg->data_len)); // hidraw truncates to the read size
        std::memcpy(arg->data, r.data(), n);
        umockdev_ioctl_client_complete(c, long(n), 0);
    }

    // --- handlers, on the testbed's worker thread ---
    static gboolean handle_ioctl(UMockdevIoctlBase*, UMockdevIoctlClient* c, gpointer self_)
    {
        auto* self = static_cast<Fake_hidraw*>(self_);
        std::lock_guard running(self->handler_mutex_);
        const gulong request = umockdev_ioctl_client_get_request(c);
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(c);
        UMockdevIoctlData* d = nullptr;
        if (request == HIDIOCGRDESCSIZE) {
            d = umockdev_ioctl_data_resolve(arg, 0, sizeof(int), nullptr);
            *reinterpret_cast<int*>(d->data) = int(report_descriptor.size());
        } else if (request == HIDIOCGRDESC) {
            d = umockdev_ioctl_data_resolve(arg, 0, sizeof(hidraw_report_descriptor), nullptr);
            auto* rd = reinterpret_cast<hidraw_report_descriptor*>(d->data);
            rd->size = report_descriptor.size();
            std::memcpy(rd->value, report_descriptor.data(), report_descriptor.size());
        } else if (request == HIDIOCGRAWINFO) {
            d = umockdev_ioctl_data_resolve(arg, 0, sizeof(hidraw_devinfo), nullptr);
            auto* di = reinterpret_cast<hidraw_devinfo*>(d->data);
            di->bustype = BUS_USB;
            di->vendor = __s16(self->id_.vendor_id);
            di->product = __s16(self->id_.product_id);
        } else {
            umockdev_ioctl_client_complete(c, -1, ENOTTY); // feature reports and the like: not emulated
            return TRUE;
        }
        umockdev_ioctl_client_complete(c, 0, 0); // copies the resolved memory back to the client
        g_object_unref(d);
        return TRUE;
    }

    static gboolean handle_write(UMockdevIoctlBase*, UMockdevIoctlClient* c, gpointer self_)
    {
        auto* self = static_cast<Fake_hidraw*>(self_);
        std::lock_guard running(self->handler_mutex_);
        {
            std::lock_guard lock(self->mutex_);
            if (self->unplugged_) {
                umockdev_ioctl_client_complete(c, -1, ENODEV);
                return TRUE;
            }
        }
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(c); // exactly one write() call
        Hidraw_report r(arg->data, arg->data + arg->data_len);
        umockdev_ioctl_client_complete(c, long(arg->data_len), 0);
        if (self->on_output)
            self->on_output(*self, r);
        {
            std::lock_guard lock(self->mutex_);
            ++self->outputs_;
            self->out_.push_back(std::move(r));
        }
        self->written_.notify_all();
        return TRUE;
    }

    static gboolean handle_read(UMockdevIoctlBase*, UMockdevIoctlClient* c, gpointer self_)
    {
        auto* self = static_cast<Fake_hidraw*>(self_);
        std::lock_guard running(self->handler_mutex_);
        std::lock_guard lock(self->mutex_);
        if (self->unplugged_) {
            umockdev_ioctl_client_complete(c, -1, EIO);
            return TRUE;
        }
        if (self->in_.empty()) { // a blocking read: answered by the next push_input
            self->pending_read_ = G_TYPE_CHECK_INSTANCE_CAST(g_object_ref(c), UMOCKDEV_TYPE_IOCTL_CLIENT, UMockdevIoctlClient);
            return TRUE;
        }
        self->drain_doorbell();
        deliver(c, self->in_.front());
        self->in_.pop_front();
        return TRUE;
    }

    // Runs before the new client's first request is served. Like hidraw, a newly
    // opened file starts with an empty input queue.
    static void client_connected(UMockdevIoctlBase*, UMockdevIoctlClient*, gpointer self_)
    {
        auto* self = static_cast<Fake_hidraw*>(self_);
        std::lock_guard running(self->handler_mutex_);
        std::lock_guard lock(self->mutex_);
        while (!self->in_.empty()) {
            self->drain_doorbell();
            self->in_.pop_front();
        }
        g_clear_object(&self->pending_read_);
    }

    UMockdevTestbed* testbed_;
    std::string node_, hid_dir_, sys_hidraw_;
    Hidraw_identity id_;
    int master_ = -1, slave_ = -1;
    UMockdevIoctlBase* handler_ = nullptr;
    mutable std::mutex mutex_;
    std::mutex handler_mutex_; // held while a handler runs on the worker thread
    std::condition_variable written_;
    std::deque<Hidraw_report> in_, out_;
    std::size_t outputs_ = 0;
    UMockdevIoctlClient* pending_read_ = nullptr;
    bool unplugged_ = false;
};

} // namespace kw::test
