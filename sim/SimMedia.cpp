// The simulated handset's melody and picture slots. Generation-1 handsets ("+MELW", "+MELR",
// "+IMGW", "+IMGR") keep numbered slots with holes; generation-2 handsets ("+MEXW", "+MEXR",
// "+MEXD" and the "+IMX" forms) keep a list whose slots close up on delete. Uploads follow the
// block protocol: header, slot and prompt, the announced bytes, then "OK" or "CRCERR" by the
// CRC-32 of what arrived.
#include "phone/ModelTable.h"
#include "sim/HandsetSim.h"
#include "sim/SimArgs.h"
#include "text/Checksum.h"
#include "text/CodePage.h"

#include <algorithm>
#include <map>
#include <memory>

namespace hd::sim {
namespace {

// Keeps a melody store and a picture store for the simulated handset and answers their slot
// commands; the command prefixes, the slot numbering and the reply layouts are chosen from the
// model when the area is built. Each store loads its limits and items from the "media" data. Dense
// handsets have their slots packed to 1..n at once, and again after every delete or failed upload.
// An upload is checked against the store's limits and answered with the slot prompt, and a
// finishing callback left with the simulator stores, inserts or removes the item once the
// announced bytes arrive.
struct SimMediaItem {
    std::string name;  // UTF-8
    std::string data;
};

// One kind of media: the command prefixes, the slot count, a byte limit per item and one for the
// whole store, the block size (only reported by the write query), and the items keyed by slot.
struct SimStore {
    std::string prefixRead;   // "+MELR"
    std::string prefixWrite;  // "+MELW"
    int slots = 20;
    int maxSize = 65536;
    int blockSize = 1024;
    // The whole store's capacity; free space is this minus UsedBytes.
    long storeBytes = 262144;
    std::map<int, SimMediaItem> items;  // by slot

    // Recounted on every call from the items' data lengths, so it follows every insert, replace
    // and delete.
    long UsedBytes() const {
        long used = 0;
        for (const auto& [slot, item] : items) used += static_cast<long>(item.data.size());
        return used;
    }
};

// Switches derived from the model and shared by both stores.
struct SimMedia {
    SimStore melody;
    SimStore picture;
    bool generation2 = false;
    bool dense = false;  // slots 1..n without holes: generation 2, and handsets listed by count only
    // When set, names go on the wire as the stored UTF-8; otherwise they pass through the
    // code-page conversion in both directions.
    bool utf8 = false;
};

// Accepts only a parse of the whole text: "123" gives 123, while "12a", "" or a value outside long
// long give the fallback.
long long NumberOr(const std::string& text, long long fallback) {
    try {
        std::size_t used = 0;
        const long long value = std::stoll(text, &used);
        return used == text.size() ? value : fallback;
    } catch (...) {
        return fallback;
    }
}

// Field i as a number, or -1 when the field is missing or does not start with a number; unlike
// NumberOr it ignores trailing text, so "5x" gives 5.
long Number(const std::vector<std::string>& fields, std::size_t i) {
    if (i >= fields.size()) return -1;
    try {
        return std::stol(fields[i]);
    } catch (...) {
        return -1;
    }
}

// Overrides only the limits present in the data. When an item's decoded data is empty and it has a
// "size", that many zero bytes are used instead. An item without "slot" goes to slot 0, and a
// repeated slot keeps the last item.
void LoadStore(const nlohmann::json& data, SimStore& store) {
    if (!data.is_object()) return;
    store.slots = data.value("slots", store.slots);
    store.maxSize = data.value("maxSize", store.maxSize);
    store.blockSize = data.value("blockSize", store.blockSize);
    store.storeBytes = data.value("storeBytes", store.storeBytes);
    for (const auto& item : data.value("items", nlohmann::json::array())) {
        std::string bytes = Base64Decode(item.value("data", ""));
        if (bytes.empty() && item.contains("size")) bytes.assign(item.value("size", 0), '\0');
        store.items[item.value("slot", 0)] = SimMediaItem{item.value("name", ""), std::move(bytes)};
    }
}

class MediaArea {
public:
    explicit MediaArea(HandsetSim& sim) : m_sim(sim) {
        const phone::ModelInfo& model = sim.Model();
        // Model generation 1 switches to the second-generation commands; dense slots apply to
        // those and to any model whose mediaReadVariant is not 1.
        m_media.generation2 = model.generation == 1;
        m_media.dense = m_media.generation2 || model.mediaReadVariant != 1;
        m_media.utf8 = model.textEncoding == phone::kEncodingUtf8;
        m_media.melody.prefixRead = m_media.generation2 ? "+MEXR" : "+MELR";
        m_media.melody.prefixWrite = m_media.generation2 ? "+MEXW" : "+MELW";
        m_media.picture.prefixRead = m_media.generation2 ? "+IMXR" : "+IMGR";
        m_media.picture.prefixWrite = m_media.generation2 ? "+IMXW" : "+IMGW";
        // A missing "media" section leaves both stores empty, with their default limits.
        const auto& media = sim.Data().contains("media") ? sim.Data()["media"] : nlohmann::json::object();
        LoadStore(media.value("melody", nlohmann::json::object()), m_media.melody);
        LoadStore(media.value("picture", nlohmann::json::object()), m_media.picture);
        // Dense stores are packed at once, so configured slots 3 and 7 become 1 and 2.
        if (m_media.dense) {
            CloseUp(m_media.melody);
            CloseUp(m_media.picture);
        }
    }

    static void Register(const std::shared_ptr<MediaArea>& self) {
        HandsetSim& m_sim = self->m_sim;
        auto& m_media = self->m_media;
        // Both stores are members of the area, so the raw store pointers captured by the lambdas
        // stay valid as long as the captured self.
        for (SimStore* store : {&m_media.melody, &m_media.picture}) {
            const bool melody = store == &m_media.melody;
            m_sim.Register(store->prefixRead, [self, store](HandsetSim&, const AtCommand& c) { return self->Read(*store, c); });
            m_sim.Register(store->prefixWrite,
                           [self, store, melody](HandsetSim&, const AtCommand& c) { return self->Write(*store, melody, c); });
            // First-generation handsets get no delete command here.
            if (m_media.generation2) {
                m_sim.Register(melody ? "+MEXD" : "+IMXD", [self, store](HandsetSim&, const AtCommand& c) { return self->Delete(*store, c); });
            }
        }
        // The sequence queries of the handsets that list their slot order first.
        for (const char* name : {"+MELF", "+MELP", "+IMGF", "+IMGC"}) {
            // These answer only the test form, on every model: "+MELF" and "+MELP" report the
            // melody slots, and the other two report the picture slots.
            m_sim.Register(name, [self, name](HandsetSim&, const AtCommand& c) {
                if (c.kind != AtCommand::Kind::Test) return Reply::Error();
                return Reply::Line(std::string(name) + ": " + self->Sequence(std::string(name) == "+MELF" || std::string(name) == "+MELP"));
            });
        }
    }

private:
    // Names are stored as UTF-8, and code-page handsets have them converted on the way out and on
    // the way in.
    std::string ToWire(const std::string& text) const {
        if (m_media.utf8) return text;
        std::string wire;
        media::Utf8ToCodePage(text, wire);
        return wire;
    }
    std::string FromWire(const std::string& wire) const { return m_media.utf8 ? wire : media::CodePageToUtf8(wire); }

    // Occupied slots in ascending order, followed by 0: items at 2 and 5 give "2,5,0".
    std::string Sequence(bool melody) const {
        const SimStore& store = melody ? m_media.melody : m_media.picture;
        std::string text;
        for (const auto& [slot, item] : store.items) text += std::to_string(slot) + ",";
        return text + "0";
    }

    // Generation 2 keeps its items at slots 1..n.
    void CloseUp(SimStore& store) {
        // Renumbers from 1 in ascending slot order, keeping the items' order: slots 2, 5 and 9
        // become 1, 2 and 3.
        std::map<int, SimMediaItem> packed;
        int slot = 1;
        for (auto& [old, item] : store.items) packed[slot++] = std::move(item);
        store.items = std::move(packed);
    }

    Reply Read(SimStore& store, const AtCommand& c) {
        // Only first-generation handsets answer the query, with used slots, free slots, used bytes
        // and free bytes: 3 items totalling 1000 bytes in 20 slots and 262144 store bytes give
        // "3,17,1000,261144".
        if (c.kind == AtCommand::Kind::Query && !m_media.generation2) {
            const int used = static_cast<int>(store.items.size());
            return Reply::Line(store.prefixRead + ": " + std::to_string(used) + "," + std::to_string(store.slots - used) +
                               "," + std::to_string(store.UsedBytes()) + "," +
                               std::to_string(store.storeBytes - store.UsedBytes()));
        }
        if (c.kind != AtCommand::Kind::Set) return Reply::Error();
        const long slot = Number(SplitArgs(c.args), 0);
        const auto it = store.items.find(static_cast<int>(slot));
        // An empty slot, or a slot argument that does not parse (Number gives -1), answers a bare
        // OK with no line.
        if (it == store.items.end()) return Reply::Ok();
        return Reply::Line(store.prefixRead + ": " + std::to_string(slot) + ",\"" + ToWire(it->second.name) + "\"," +
                           std::to_string(it->second.data.size()));
    }

    Reply Write(SimStore& store, bool melody, const AtCommand& c) {
        // The write query reports the limits: second generation gives the used count, the per-item
        // limit and the block size, and first generation gives the slot count in place of the used
        // count.
        if (c.kind == AtCommand::Kind::Query) {
            const int used = static_cast<int>(store.items.size());
            if (m_media.generation2) {
                return Reply::Line(store.prefixWrite + ": 0," + std::to_string(used) + "," + std::to_string(store.maxSize) +
                                   ",0,0," + std::to_string(store.blockSize));
            }
            return Reply::Line(store.prefixWrite + ": " + std::to_string(store.slots) + "," + std::to_string(store.maxSize) +
                               ",0,0," + std::to_string(store.blockSize));
        }
        if (c.kind != AtCommand::Kind::Set) return Reply::Error();
        const auto fields = SplitArgs(c.args);
        long slot = Number(fields, 0);
        const std::string name = fields.size() > 1 ? FromWire(fields[1]) : std::string();
        long size = -1;
        if (m_media.generation2) {
            // Where the size sits depends on generation and store: index 2 for second-generation
            // melodies and 3 for their pictures, index 3 and 8 for first-generation melodies and
            // pictures.
            size = melody ? Number(fields, 2) : Number(fields, 3);
        } else {
            size = melody ? Number(fields, 3) : Number(fields, 8);
        }
        // The CRC is always the last field and must parse in full; a negative slot, size or CRC
        // refuses the upload.
        const long long crcField = NumberOr(fields.back(), -1);
        if (slot < 0 || size < 0 || crcField < 0) return Reply::Error();
        const std::uint32_t crc = static_cast<std::uint32_t>(crcField);
        const bool existing = store.items.count(static_cast<int>(slot)) != 0;
        // Replacing an item frees its bytes first: with 262144 store bytes, 200000 used and 10000
        // of them in the target slot, 72144 bytes are free.
        const long freeBytes = store.storeBytes - store.UsedBytes() +
                               (existing ? static_cast<long>(store.items[static_cast<int>(slot)].data.size()) : 0);
        int target = static_cast<int>(slot);
        // Slot 0 lets the handset choose: a dense store appends after the last item, so 3 items
        // give slot 4, and a sparse store takes the lowest empty slot, so items at 1, 2 and 4 give
        // slot 3.
        if (target == 0) {
            if (m_media.dense) {
                target = static_cast<int>(store.items.size()) + 1;
            } else {
                target = 1;
                while (store.items.count(target) != 0) ++target;
            }
        }
        // Any limit failure, or the storeFull fault, answers NOMEMORY before any prompt, so no
        // data is expected afterwards.
        if (m_sim.mediaFaults.storeFull || target > store.slots || size > store.maxSize || size > freeBytes) {
            return Reply{{}, "+CME ERROR: NOMEMORY", {}};
        }
        // The older handsets' delete form announces a picture of no bytes and sends a dummy.
        const bool deleteForm = !m_media.generation2 && size == 0 && name == "Del";
        // The delete form expects 4 bytes whatever its size field says, while the prompt still
        // announces size 0.
        const std::size_t expect = deleteForm ? 4 : static_cast<std::size_t>(size);
        const std::string prompt = "\r\n" + store.prefixWrite + ": " + std::to_string(target) + "," + std::to_string(size) + "\r\n>";
        // Runs once the expected bytes have arrived. It holds the store by reference, which lives
        // as long as this area, together with the slot resolved above.
        auto finish = [this, &store, target, name, crc](HandsetSim& sim, std::string_view data) -> std::string {
            // The drop fault fires only once, when more than dropAfterBytes bytes arrived: it
            // resets itself to -1 and the handset stays silent, so a retried upload goes through.
            if (sim.mediaFaults.dropAfterBytes >= 0 && static_cast<long>(data.size()) > sim.mediaFaults.dropAfterBytes) {
                sim.mediaFaults.dropAfterBytes = -1;
                return {};  // gone silent in the middle of the transfer
            }
            // The crcError fault is also one-shot, cleared before the check that it forces to
            // fail.
            const bool crcFault = sim.mediaFaults.crcError;
            sim.mediaFaults.crcError = false;
            if (crcFault || media::Crc32({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()}) != crc) {
                // A slot whose upload failed is left empty: the older handsets' way of deleting.
                store.items.erase(target);
                // A dense store closes the gap, so removing slot 2 of 4 moves items 3 and 4 down
                // to 2 and 3.
                if (m_media.dense) CloseUp(store);
                return "\r\nCRCERR\r\n";
            }
            if (m_media.dense && store.items.count(target) != 0) {
                // Inserting before an item moves it and the ones after it up by one.
                std::map<int, SimMediaItem> moved;
                // Items at 1, 2 and 3 with target 2 become 1, 3 and 4, leaving slot 2 free for the
                // new item.
                for (auto& [s, item] : store.items) moved[s >= target ? s + 1 : s] = std::move(item);
                store.items = std::move(moved);
            }
            // In a sparse store this overwrites any item already in the slot.
            store.items[target] = SimMediaItem{name, std::string(data)};
            return "\r\nOK\r\n";
        };
        // With no bytes to wait for, the result follows the prompt in the same reply and is judged
        // against the CRC of no data.
        if (expect == 0) {
            Reply reply{{}, "", prompt + finish(m_sim, {})};
            return reply;
        }
        m_sim.ExpectData(expect, finish);
        return Reply{{}, "", prompt};
    }

    // A missing slot answers "ERROR: 40"; otherwise the later items move down, keeping the slots
    // at 1..n.
    Reply Delete(SimStore& store, const AtCommand& c) {
        if (c.kind != AtCommand::Kind::Set) return Reply::Error();
        const long slot = Number(SplitArgs(c.args), 0);
        if (store.items.erase(static_cast<int>(slot)) == 0) return Reply{{}, "ERROR: 40", {}};
        CloseUp(store);
        return Reply::Ok();
    }

    HandsetSim& m_sim;
    SimMedia m_media;
};

}  // namespace

void RegisterMediaHandlers(HandsetSim& sim) {
    // The handlers share the area; it lives as long as they do.
    MediaArea::Register(std::make_shared<MediaArea>(sim));
}

}  // namespace hd::sim
