// Writes the seed corpus of every fuzz target into <out>/<target>/: answers as the unit tests and
// the simulator give them, files made by our own writers from the tests' fixtures, and the
// language, report and translation files the program ships (copied from <source>/resources).
// Each seed has the shape its target reads (e.g. the file readers get their data after the magic,
// which the target puts back itself).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDate>
#include <QTime>

#include "exchange/ScheduleFile.h"
#include "media/AbmFile.h"
#include "media/Bitmap.h"
#include "messages/EmsBuilder.h"
#include "phonebook/PhonebookFile.h"
#include "support/PictureFiles.h"
#include "translation/TransTable.h"

namespace {

namespace fs = std::filesystem;

// Writes each seed as its own file, seed-N, under root/target.
class Seeds {
  public:
    // The root folder need not exist; Add creates each target folder as needed.
    explicit Seeds(fs::path root) : m_root(std::move(root)) {}
    void Add(const std::string& target, const std::string& bytes) {
        const fs::path folder = m_root / target;
        fs::create_directories(folder);
        // The counter is shared by all targets, so names stay unique across the run: the four
        // identify seeds are seed-0 to seed-3, and the exchange scan seeds are seed-4 to seed-6.
        // Binary mode keeps carriage returns and line feeds from being translated. The temporary
        // stream closes the file at the end of the statement.
        std::ofstream(folder / ("seed-" + std::to_string(m_count++)), std::ios::binary) << bytes;
    }
    // The Qt and byte-vector overloads only turn their input into a std::string for the main Add.
    void Add(const std::string& target, const QByteArray& bytes) { Add(target, bytes.toStdString()); }
    void Add(const std::string& target, const std::vector<std::uint8_t>& bytes) {
        Add(target, std::string(bytes.begin(), bytes.end()));
    }
    void AddFiles(const std::string& target, const fs::path& folder, const std::string& extension) {
        // If the folder is missing or unreadable, the error code is set and the loop adds nothing,
        // with no exception.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            // extension() includes the dot, so callers pass ".frf" or ".lng".
            if (entry.path().extension() != extension) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            Add(target, std::string(std::istreambuf_iterator<char>(in), {}));
        }
    }

  private:
    fs::path m_root;
    int m_count = 0;
};

// Drops the first four bytes, because the phonebook and schedule targets put their own magic back
// in front of every input.
std::string AfterMagic(const QByteArray& file) { return file.mid(4).toStdString(); }

// Fills the bitmap with the off colour, then sets each pixel where (x + y) % 3 == 0 to the on
// colour. For an 8×6 bitmap that is 16 of its 48 pixels.
hd::media::Bitmap Checkers(int w, int h, std::uint32_t on, std::uint32_t off) {
    hd::media::Bitmap b(w, h, hd::media::Bitmap::Format::Rgb24, off);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x + y) % 3 == 0) b.At(x, y) = on;
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    // Exits with 2 unless exactly an output folder and a source folder are given.
    if (argc != 3) {
        std::cerr << "usage: fuzz_seeds OUT_DIR SOURCE_DIR\n";
        return 2;
    }
    Seeds s{fs::path(argv[1])};
    // Shipped language and report files are read from the resources folder under the source tree.
    const fs::path resources = fs::path(argv[2]) / "resources";

    // The identify seeds are whole answers, from the command echo to the final OK.
    s.Add("fuzz_identify_answers", std::string("AT+CGMI\r\r\nSAMSUNG ELECTRONICS\r\n\r\nOK\r\n"));
    s.Add("fuzz_identify_answers", std::string("AT+CGMM\r\r\nSGH-E700\r\n\r\nOK\r\n"));
    s.Add("fuzz_identify_answers", std::string("ATI3\r\r\nE700XXIC1\r\n\r\nOK\r\n"));
    s.Add("fuzz_identify_answers", std::string("AT+CGSN\r\r\n351234567890123\r\n\r\nOK\r\n"));

    s.Add("fuzz_exchange_scan", std::string("AT\r\r\nOK\r\n"));
    // One error answer and one prompt with no OK, so the scan sees more than one way an answer can
    // end.
    s.Add("fuzz_exchange_scan", std::string("AT+CPBW=1\r\r\n+CME ERROR: 21\r\n"));
    s.Add("fuzz_exchange_scan", std::string("AT+CMGS=23\r\r\n> "));

    // The phonebook target puts "+CPBR: " in front of its input itself, so these seeds start at
    // the fields. They cover a short entry, a long one, a range form and a name in high bytes.
    s.Add("fuzz_phonebook_answers", std::string("1,\"  Anna\",129,\"55\",0\r\nOK\r"));
    s.Add("fuzz_phonebook_answers",
          std::string("9,\"Olga\",145,\"+7903123\",129,\"111\",255,\"\",255,\"\",255,\"\",\"o@x.ru\",\"site.ru\"\r\nOK\r"));
    s.Add("fuzz_phonebook_answers", std::string("(1-250),0,0\r\nOK\r"));
    s.Add("fuzz_phonebook_answers", std::string("2,\"+7916\",145,\"\xC8\xE2\xE0\xED\"\r\n\r\nOK\r\n"));

    s.Add("fuzz_service_centre_answer", std::string("AT+CSCA?\r\r\n+CSCA: \"+79168999100\",145\r\n\r\nOK\r\n"));
    // In the second seed the quote is not closed before the comma.
    s.Add("fuzz_service_centre_answer", std::string("AT+CSCA?\r\r\n+CSCA: \"+7916,145\r\n\r\nOK\r\n"));

    // The organizer target adds its own tags, so these seeds start at the fields.
    s.Add("fuzz_organizer_answers", std::string("0,0,17,06,1980,0,1,02,01,2026,0,00,08,\"Oleg\"\r\nOK\r"));
    s.Add("fuzz_organizer_answers", std::string("3,13,12,2026,41,05,09,\"+7916\",0\r\nOK\r"));
    s.Add("fuzz_organizer_answers", std::string("0,2,1,\"d\",\"1\",1,2,1,\"d\"\r\nOK\r"));

    s.Add("fuzz_media_answers", std::string("3,17,4000,60000\r\n\r\nOK\r\n"));
    s.Add("fuzz_media_answers", std::string("\r\n+MELR: 2,\"Ring\",2048\r\n\r\nOK\r\n"));
    s.Add("fuzz_media_answers", std::string("\r\n+MEXW: 1,2,3,4,5,77\r\n\r\n>"));

    // The message target wraps its input in the +CMGR line and the final OK, so the first two
    // seeds start at the status field. The third is a memory count answer for ParseMemoryCounts,
    // which reads the raw input.
    s.Add("fuzz_message_answers",
          std::string("\"REC READ\",\"+79161234567\",\"\",\"07/05/12,10:15:30+12\",145,4,0,0,\"+79168999100\",145,5"
                      "\r\n\r\nHello"));
    s.Add("fuzz_message_answers",
          std::string("\"STO SENT\",\"89161234567\",\"\",129,17,0,8,\"+79168999100\",145,4\r\n\r\n041F04400438"));
    s.Add("fuzz_message_answers", std::string("\r\n+CPMS: \"ME\",5,100,\"SM\",2,30,\"ME\",5,100\r\nOK\r\n"));

    s.Add("fuzz_file_answers",
          std::string("\r\n+FSDL: 4,\"tune, one.mid\",0,0,0,0,1234,\"2005/06/01 12:00\"\r\n"
                      "+FSDL: 5,\"\xD0\x9F\xD1\x80\xD0\xB8.mmf\",0,0,0,0,77,\"\"\r\n#OK#\r\n"));
    s.Add("fuzz_file_answers", std::string("\r\n+FSDI: \"Sounds\",0,0,0,102400,\"3\"\r\n##>\r\n"));
    // The length is given explicitly so that the embedded NUL byte is kept in the seed.
    s.Add("fuzz_file_answers", std::string("+FSFR: -1,\"a\",306,0,\" \",1500,0,0,0,0\r\n\r\n+FSFR: 6, 0,ab\r\n\0z\r\n"
                                           "\r\n#OK#\r\n", 67));

    s.Add("fuzz_utf8_decoder", std::string("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xF0\x9F\x98\x80 ok"));
    s.Add("fuzz_utf8_decoder", std::string("\xC0\xAF\xE0\x80\xAF\xED\xA0\x80"));

    // The first card starts at its VERSION line with no BEGIN line, and the second seed holds two
    // cards.
    s.Add("fuzz_vcard_reader",
          std::string("VERSION:3.0\r\nN:Doe;John;;;\r\nFN:John Doe\r\nTEL;TYPE=CELL:+15550100\r\n"
                      "TEL;TYPE=WORK:84955551235\r\nEMAIL:john@example.com\r\nURL:http://example.com\r\nEND:VCARD\r\n"));
    s.Add("fuzz_vcard_reader",
          std::string("VERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=D0=90=D0=BD=D0=BD=D0=B0\r\n"
                      "TEL;HOME;VOICE:123\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:B\r\nEND:VCARD\r\n"));

    // The seed mixes a zoned event with an alarm, a yearly all-day event on February 29, and a
    // to-do with a UTC due time.
    s.Add(
        "fuzz_icalendar_reader",
        std::string(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nDTSTART;TZID=Europe/Moscow:20261220T100000\r\n"
            "SUMMARY:Call\\, now\r\nBEGIN:VALARM\r\nTRIGGER:-PT10M\r\nEND:VALARM\r\nEND:VEVENT\r\n"
            "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19960229\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:B\r\nEND:VEVENT\r\n"
            "BEGIN:VTODO\r\nDUE:20261230T070000Z\r\nSUMMARY:T\r\nEND:VTODO\r\nEND:VCALENDAR\r\n"));
    s.Add("fuzz_dav_formats",
          std::string("UID:u\r\nFN:Jane\r\nTEL;TYPE=CELL:+1 555\r\nitem1.TEL;TYPE=CELL:2\r\nTEL:3\r\nTEL;TYPE=CELL:4\r\n"
                      "EMAIL:j@x.org\r\nURL:http://x\r\nNOTE:n\r\n  folded\r\nSUMMARY:s\\, t\r\nDUE:20260501T090000Z\r\n"
                      "BEGIN:VALARM\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nCREATED:20260101T000000Z"));
    // The second seed for this target is a WebDAV multistatus reply instead of card or calendar
    // text.
    s.Add("fuzz_dav_formats",
          std::string("<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/a.vcf</d:href><d:propstat><d:prop>"
                      "<d:getetag>\"1\"</d:getetag></d:prop></d:propstat></d:response></d:multistatus>"));

    // This uses the same band and field syntax that the report target wraps around odd inputs; the
    // shipped .frf reports follow.
    s.Add("fuzz_report_template", std::string("<html><body><!--band S--><p>[S.A] [S.B] [S.#]</p><!--end S--></body></html>"));
    s.AddFiles("fuzz_report_template", resources / "Reports", ".frf");

    s.AddFiles("fuzz_ini_file", resources / "Languages", ".lng");
    // A hand-written settings text with two of the sections the INI target reads, plus a comment
    // line.
    s.Add("fuzz_ini_file", std::string("[Options]\r\nPort=COM1\r\nSpeed=115200\r\nLangFileName=English.lng\r\n"
                                       "[FileManager]\r\nBlockSize=0\r\n; a comment\r\n"));

    {
        hd::phonebook::QtxFile qtx;
        qtx.model = 3;
        qtx.records = {{1, 1, "+79161234567", 145, QString::fromUtf8("Анна"), 0, 1},
                       {2, 1, "84955551235", 129, QString::fromUtf8("Анна"), 2, 1},
                       {1, 2, "112", 129, "SOS", 0, 2}};
        // The file is built with the program's own writer, and its magic is cut off because the
        // target adds it back.
        s.Add("fuzz_qtx_reader", AfterMagic(hd::phonebook::SerializeQtx(qtx)));
    }
    {
        const hd::exchange::ScheduleItem note{7,   QDate(2026, 3, 14), QTime(9, 30), true, QString::fromUtf8("Встреча"),
                                              hd::exchange::kScheduleNote, QDate(2026, 1, 2), QTime(9, 15)};
        const hd::exchange::ScheduleItem birthday{8,    QDate(1980, 5, 20), QTime(0, 0), false, "Mom",
                                                  hd::exchange::kScheduleBirthday, QDate(2025, 12, 31), QTime()};
        // One note and one birthday go through the same record maker the schedule target uses,
        // then lose their magic.
        s.Add("fuzz_schedule_file", AfterMagic(hd::exchange::SerializeSchedule(
                                        {hd::exchange::MakeScheduleRecord(note, note.body),
                                         hd::exchange::MakeScheduleRecord(birthday, birthday.body)})));
    }
    {
        hd::translation::TransTable table;
        table.entries = {{0xC0, 0x41, 1}, {0xE0, 0x61, 2}, {0xA8, 0xC5, 3}};
        // Unlike the phonebook and schedule files, the translation table is stored whole.
        s.Add("fuzz_transtable", hd::translation::SerializeTransTable(table));
    }
    // Two checkered 8×6 frames in different colours.
    s.Add("fuzz_abm_readers",
          hd::media::BuildEditorAbm({Checkers(8, 6, 0xFF0000, 0x0000FF), Checkers(8, 6, 0x00FF00, 0)}, 200, "two"));
    {
        std::vector<std::uint8_t> userData;
        const hd::media::Bitmap bw = Checkers(16, 16, 0, 0xFFFFFF);
        // The EMS seed is added only when the picture builder returns 0.
        if (hd::messages::BuildEmsPicture(bw, userData) == 0) {
            // These two octets form the header FuzzEmsWalk reads before the user data.
            userData.insert(userData.begin(), {0x04, 0x01});  // 8-bit data, one part
            s.Add("fuzz_ems_walk", userData);
        }
    }
    {
        // WriteGif writes to a path, so the GIF goes to a file in the output root, is read back as
        // a seed, and is then deleted.
        const fs::path gif = fs::path(argv[1]) / "seed.gif";
        hd::test::WriteGif(gif.string(), 4, 3, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF},
                           {{0, 0, 4, 3, {0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3}, 3, 10},
                            {1, 1, 2, 2, {1, 1, 2, 2}, -1, 20}});
        std::ifstream in(gif, std::ios::binary);
        s.Add("fuzz_gif_reader", std::string(std::istreambuf_iterator<char>(in), {}));
        // The stream is closed before removal because some systems will not delete a file that is
        // still open.
        in.close();
        fs::remove(gif);
    }
    return 0;
}
