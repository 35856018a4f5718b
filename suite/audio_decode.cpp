// Audio files into CD audio through FFmpeg's libraries; see audio_decode.h.
#include "suite/audio_decode.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/core/regular_file.h"
#include "suite/audio_job.h"
#include "suite/wav_file.h"

namespace audiodecode {
namespace fs = std::filesystem;
namespace {

constexpr int kCdRate = 44100;
// Packets decoded at most to learn that a file's sound can be decoded.
constexpr int kProbePackets = 64;
// The longest audio CD and one sector more: decoding stops past it.
constexpr std::uint64_t kMostFrames = (audiojob::kMaxSectors + 1) * 588;

struct FormatClose {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct SwrFree {
  void operator()(SwrContext* s) const { swr_free(&s); }
};

std::string avText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// What an audio file may be opened as: the containers of the files the
// suite takes (MP3, also MPEG Layer I and II in a file named so; WMA in
// ASF; WAV), read from the file itself and never from anything it names.
constexpr const char* kFormats = "mp3,asf,wav";
constexpr const char* kProtocols = "file";
// How far past the end of the last packet of sound reading goes on looking
// for more: a file padded with gigabytes of zeros (or anything else that
// holds no frame) ends its sound there.
constexpr std::int64_t kTailBytes = 16 << 20;
// Backstops for one probe and one decode, should a file keep FFmpeg busy
// in a way nothing else bounds.
constexpr auto kProbeTime = std::chrono::seconds(60);
constexpr auto kDecodeTime = std::chrono::minutes(15);
constexpr int kIoBlock = 64 * 1024;

// Asked by FFmpeg (its interrupt callback) and by the file reads between
// every step: whether to stop now. Once a sound stream is being read, it
// also ends the stream when the reading runs kTailBytes past its last packet;
// a packet that still arrives then is what a parser had gathered of the
// padding, and is left out.
struct Bounds {
  const std::function<bool()>* keepGoing = nullptr;
  std::chrono::steady_clock::time_point deadline;
  AVFormatContext* format = nullptr;
  std::int64_t soundEnd = -1;  // where the last packet of sound was read; -1 before the stream
  bool stopped = false, timedOut = false, tailCut = false;

  bool interrupted() {
    if (keepGoing && *keepGoing && !(*keepGoing)()) stopped = true;
    if (std::chrono::steady_clock::now() > deadline) timedOut = true;
    if (soundEnd >= 0 && format && format->pb && format->pb->pos - soundEnd > kTailBytes)
      tailCut = true;
    return stopped || timedOut || tailCut;
  }
  // Why reading stopped short, for the user; empty when it ended as files end.
  std::string why() const {
    if (stopped) return "stopped";
    if (timedOut) return "reading it takes too long";
    return {};
  }
  void soundReadTo() {
    if (format && format->pb) soundEnd = format->pb->pos;
  }
};

int interruptCallback(void* opaque) { return static_cast<Bounds*>(opaque)->interrupted() ? 1 : 0; }

// The file's bytes for FFmpeg, from the descriptor opened here: FFmpeg opens
// no path itself. The size FFmpeg sees is fixed at the start (the WAV
// demuxer asks for it at every chunk it walks): a WAV file's ends with its
// chunks of format and sound, so gigabytes of padding after them are never
// walked 8 bytes at a time; any other file's is its own.
struct FileIo {
  plat::UniqueFd fd;
  std::int64_t size = 0;
  std::int64_t position = 0;
  Bounds* bounds = nullptr;
};

int readFile(void* opaque, std::uint8_t* into, int size) {
  auto* io = static_cast<FileIo*>(opaque);
  if (io->bounds->interrupted()) return AVERROR_EXIT;
  if (io->position >= io->size) return AVERROR_EOF;
  const auto count =
      static_cast<std::size_t>(std::min<std::int64_t>(size, io->size - io->position));
  for (;;) {
    const ssize_t n = ::pread(io->fd.get(), into, count, static_cast<off_t>(io->position));
    if (n > 0) {
      io->position += n;
      return static_cast<int>(n);
    }
    if (n == 0) return AVERROR_EOF;
    if (errno != EINTR) return AVERROR(errno);
  }
}

std::int64_t seekFile(void* opaque, std::int64_t offset, int whence) {
  auto* io = static_cast<FileIo*>(opaque);
  std::int64_t from = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      return io->size;
    case SEEK_SET:
      break;
    case SEEK_CUR:
      from = io->position;
      break;
    case SEEK_END:
      from = io->size;
      break;
    default:
      return AVERROR(EINVAL);
  }
  std::int64_t to = 0;
  if (__builtin_add_overflow(from, offset, &to) || to < 0) return AVERROR(EINVAL);
  io->position = to;
  return to;
}

// A demuxer that asks to open another file or address is refused.
int openNothing(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
  return AVERROR(EPERM);
}

struct IoFree {
  void operator()(AVIOContext* io) const {
    if (io) av_freep(&io->buffer);
    avio_context_free(&io);
  }
};

// An opened file: its best audio stream and that stream's decoder. Members
// go in reverse order: the format before its reads, the reads before the
// file.
struct Input {
  std::unique_ptr<Bounds> bounds = std::make_unique<Bounds>();
  std::unique_ptr<FileIo> file = std::make_unique<FileIo>();
  std::unique_ptr<AVIOContext, IoFree> io;
  std::unique_ptr<AVFormatContext, FormatClose> format;
  std::unique_ptr<AVCodecContext, CodecFree> codec;
  AVStream* stream = nullptr;
  std::optional<wav::Layout> wav;  // when the file is a RIFF/WAVE file
  std::string problem;
};

bool isAllowed(const AVInputFormat* format) {
  return format && av_match_list(format->name, kFormats, ',') > 0;
}

Input openInput(const fs::path& path, const std::function<bool()>& keepGoing,
                std::chrono::steady_clock::duration time) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
  Input in;
  in.bounds->keepGoing = &keepGoing;
  in.bounds->deadline = std::chrono::steady_clock::now() + time;
  in.file->bounds = in.bounds.get();
  std::string why;
  in.file->fd = plat::openRegularFile(path, &why);
  struct stat info {};
  if (in.file->fd && ::fstat(in.file->fd.get(), &info) != 0) {
    why = "it cannot be read (" + std::string(std::strerror(errno)) + ")";
    in.file->fd = plat::UniqueFd();
  }
  if (!in.file->fd) {
    in.problem = why;
    return in;
  }
  in.file->size = static_cast<std::int64_t>(info.st_size);
  in.wav = wav::readLayout(path, nullptr, keepGoing);
  if (in.wav && in.wav->dataBytes > 0)
    in.file->size = std::min(in.file->size, static_cast<std::int64_t>(in.wav->chunksEnd));
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBlock));
  in.io.reset(
      buffer ? avio_alloc_context(buffer, kIoBlock, 0, in.file.get(), readFile, nullptr, seekFile)
             : nullptr);
  if (!in.io) {
    av_free(buffer);
    in.problem = "there is no memory to read it";
    return in;
  }
  // The container is what the file's first bytes show, and only one of the
  // suite's: a playlist, a stream address or anything else is refused here.
  const AVInputFormat* format = nullptr;
  const std::string name = path.string();
  if (const int r = av_probe_input_buffer2(in.io.get(), &format, name.c_str(), nullptr, 0, 0);
      r < 0 || !format) {
    in.problem = in.bounds->why().empty() ? "it cannot be read as audio (" + avText(r) + ")"
                                          : in.bounds->why();
    return in;
  }
  if (!isAllowed(format)) {
    in.problem = std::string("it is no MP3, WMA or WAV file (its content is ") +
                 (format->long_name ? format->long_name : format->name) + ")";
    return in;
  }
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) {
    in.problem = "there is no memory to read it";
    return in;
  }
  raw->pb = in.io.get();
  raw->flags |= AVFMT_FLAG_CUSTOM_IO;
  raw->interrupt_callback = {interruptCallback, in.bounds.get()};
  raw->io_open = openNothing;
  in.bounds->format = raw;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "format_whitelist", kFormats, 0);
  av_dict_set(&options, "protocol_whitelist", kProtocols, 0);
  const int opened = avformat_open_input(&raw, name.c_str(), format, &options);
  av_dict_free(&options);
  if (opened < 0) {  // FFmpeg freed the context
    in.bounds->format = nullptr;
    in.problem = in.bounds->why().empty() ? "it cannot be read as audio (" + avText(opened) + ")"
                                          : in.bounds->why();
    return in;
  }
  in.format.reset(raw);
  if (const int r = avformat_find_stream_info(raw, nullptr); r < 0) {
    in.problem = in.bounds->why().empty() ? "its streams cannot be read (" + avText(r) + ")"
                                          : in.bounds->why();
    return in;
  }
  const AVCodec* decoder = nullptr;
  const int index = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (index == AVERROR_STREAM_NOT_FOUND) {
    in.problem = "it holds no sound";
    return in;
  }
  if (index < 0 || decoder == nullptr) {
    const AVStream* audio = nullptr;
    for (unsigned i = 0; i < raw->nb_streams && !audio; ++i)
      if (raw->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) audio = raw->streams[i];
    in.problem = std::string("no decoder reads its sound (") +
                 (audio ? avcodec_get_name(audio->codecpar->codec_id) : "unknown") + ")";
    return in;
  }
  in.stream = raw->streams[index];
  in.codec.reset(avcodec_alloc_context3(decoder));
  if (!in.codec || avcodec_parameters_to_context(in.codec.get(), in.stream->codecpar) < 0 ||
      avcodec_open2(in.codec.get(), decoder, nullptr) < 0) {
    in.problem = std::string("its sound (") + decoder->name + ") cannot be decoded";
    return in;
  }
  if (in.codec->sample_rate <= 0 || in.codec->ch_layout.nb_channels <= 0)
    in.problem = "its sound names no sample rate or channels";
  return in;
}

// The samples of a WAV file's PCM sound, counted from its header: its sound
// bytes (as far as the file holds them) in whole blocks, a broken last one
// counted. Nothing for any other file, whose packets are read to count it.
std::optional<std::uint64_t> pcmWavSamples(const Input& in) {
  const AVCodecParameters& par = *in.stream->codecpar;
  if (!in.wav || in.wav->dataBytes == 0 || par.block_align <= 0 ||
      par.codec_id < AV_CODEC_ID_FIRST_AUDIO || par.codec_id >= AV_CODEC_ID_ADPCM_IMA_QT)
    return std::nullopt;
  const auto size = static_cast<std::uint64_t>(in.file->size);
  const std::uint64_t held = size > in.wav->dataOffset ? size - in.wav->dataOffset : 0;
  const std::uint64_t bytes = std::min(in.wav->dataBytes, held);
  const auto block = static_cast<std::uint64_t>(par.block_align);
  return (bytes + block - 1) / block;
}

// CD samples of `samples` at `rate`, rounded up.
std::uint64_t cdFramesOf(std::uint64_t samples, int rate) {
  if (rate == kCdRate) return samples;
  return static_cast<std::uint64_t>(
      av_rescale_rnd(static_cast<std::int64_t>(samples), kCdRate, rate, AV_ROUND_UP));
}

// Turns decoded frames into 16-bit CD samples: resampled to 44.1 kHz, mixed
// to stereo, a mono channel copied onto both.
class CdSamples {
 public:
  CdSamples() = default;
  CdSamples(const CdSamples&) = delete;
  CdSamples& operator=(const CdSamples&) = delete;
  ~CdSamples() { av_channel_layout_uninit(&layout_); }

  // The samples of `frame` (null: what the resampler still holds), appended.
  bool convert(const AVFrame* frame, std::vector<std::int16_t>& stereo) {
    if (frame && !sameInput(*frame) && !configure(*frame, stereo)) return false;
    if (!swr_) return true;
    const int in = frame ? frame->nb_samples : 0;
    const int room = swr_get_out_samples(swr_.get(), in);
    if (room <= 0) return true;
    std::vector<std::int16_t> out(static_cast<std::size_t>(room) * outChannels_);
    auto* outPtr = reinterpret_cast<std::uint8_t*>(out.data());
    const int got =
        swr_convert(swr_.get(), &outPtr, room,
                    frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr, in);
    if (got < 0) return false;
    if (frame) inSamples_ += static_cast<std::uint64_t>(frame->nb_samples);
    for (int i = 0; i < got; ++i) {
      if (outChannels_ == 1) {
        stereo.push_back(out[std::size_t(i)]);
        stereo.push_back(out[std::size_t(i)]);
      } else {
        stereo.push_back(out[std::size_t(i) * 2]);
        stereo.push_back(out[std::size_t(i) * 2 + 1]);
      }
    }
    return true;
  }
  // The most CD samples the input decoded so far may make.
  std::uint64_t limit() const { return done_ + cdFramesOf(inSamples_, rate_); }

 private:
  // A layout FFmpeg leaves unknown (a WAV file without a channel mask, WMA)
  // stands for the default of its channel count, in every frame alike, so
  // its track keeps one resampler: rebuilding one drops what it holds.
  static bool layoutOf(const AVFrame& f, AVChannelLayout* layout) {
    if (f.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
      av_channel_layout_default(layout, f.ch_layout.nb_channels);
      return true;
    }
    return av_channel_layout_copy(layout, &f.ch_layout) >= 0;
  }
  bool sameInput(const AVFrame& f) const {
    if (!swr_ || f.format != format_ || f.sample_rate != rate_) return false;
    AVChannelLayout layout{};
    const bool same = layoutOf(f, &layout) && av_channel_layout_compare(&layout, &layout_) == 0;
    av_channel_layout_uninit(&layout);
    return same;
  }
  bool configure(const AVFrame& f, std::vector<std::int16_t>& stereo) {
    if (swr_) {  // the format changed midway: what the old one holds first
      if (!convert(nullptr, stereo)) return false;
      done_ += cdFramesOf(inSamples_, rate_);
      inSamples_ = 0;
    }
    av_channel_layout_uninit(&layout_);
    if (!layoutOf(f, &layout_)) return false;
    format_ = f.format;
    rate_ = f.sample_rate;
    outChannels_ = layout_.nb_channels == 1 ? 1 : 2;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, outChannels_);
    SwrContext* raw = nullptr;
    const int r = swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, kCdRate, &layout_,
                                      static_cast<AVSampleFormat>(format_), rate_, 0, nullptr);
    swr_.reset(raw);
    return r >= 0 && rate_ > 0 && swr_init(raw) >= 0;
  }

  std::unique_ptr<SwrContext, SwrFree> swr_;
  AVChannelLayout layout_{};
  int format_ = -1;
  int rate_ = kCdRate;
  int outChannels_ = 2;
  std::uint64_t inSamples_ = 0;
  std::uint64_t done_ = 0;  // CD samples of earlier formats
};

}  // namespace

Probe probe(const fs::path& file, const std::function<bool()>& keepGoing) {
  Probe p;
  Input in = openInput(file, keepGoing, kProbeTime);
  if (!in.problem.empty()) {
    p.problem = in.problem;
    return p;
  }
  AVCodecContext* codec = in.codec.get();
  p.codec = avcodec_get_name(in.stream->codecpar->codec_id);
  p.sampleRate = static_cast<std::uint32_t>(codec->sample_rate);
  p.channels = codec->ch_layout.nb_channels;
  std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
  std::int64_t durations = 0, first = AV_NOPTS_VALUE, end = AV_NOPTS_VALUE;
  int tried = 0;
  bool decoded = false;
  const auto tryDecode = [&](const AVPacket* pkt) {
    if (avcodec_send_packet(codec, pkt) < 0) return;
    while (avcodec_receive_frame(codec, frame.get()) >= 0)
      decoded = decoded || frame->nb_samples > 0;
  };
  // A PCM WAV file's length is in its header: its packets are read only
  // until one decodes, so a file of hours costs what one of seconds does.
  const std::optional<std::uint64_t> pcmSamples = pcmWavSamples(in);
  in.bounds->soundReadTo();
  while (!(pcmSamples && decoded) && av_read_frame(in.format.get(), packet.get()) >= 0 &&
         !in.bounds->tailCut) {
    if (packet->stream_index == in.stream->index) {
      in.bounds->soundReadTo();
      if (packet->duration > 0) durations += packet->duration;
      if (packet->pts != AV_NOPTS_VALUE) {
        first = first == AV_NOPTS_VALUE ? packet->pts : std::min(first, packet->pts);
        const std::int64_t stop = packet->pts + std::max<std::int64_t>(packet->duration, 0);
        end = end == AV_NOPTS_VALUE ? stop : std::max(end, stop);
      }
      if (!decoded && tried++ < kProbePackets) tryDecode(packet.get());
    }
    av_packet_unref(packet.get());
  }
  if (const std::string why = in.bounds->why(); !why.empty()) {
    p.problem = why;
    return p;
  }
  if (!decoded) tryDecode(nullptr);
  if (!decoded) {
    p.problem = "its sound (" + p.codec + ") cannot be decoded: it is damaged or protected";
    return p;
  }
  if (pcmSamples) {
    // Exact at the CD's rate; one sample more where resampling rounds.
    const bool cdRate = codec->sample_rate == kCdRate;
    p.cdFrames = cdFramesOf(*pcmSamples + (cdRate ? 0 : 1), codec->sample_rate);
    p.decodable = p.cdFrames > 0;
    if (!p.decodable) p.problem = "it holds no sound";
    return p;
  }
  // The longer of the packets' durations and their time span, and one tick
  // more for a time stamp that was cut short: never less than the sound.
  std::int64_t ticks = durations;
  if (first != AV_NOPTS_VALUE) ticks = std::max(ticks, end - first);
  const AVRational base = in.stream->time_base;
  const auto samples = static_cast<std::uint64_t>(av_rescale_rnd(
      ticks + 1, std::int64_t(base.num) * codec->sample_rate, base.den, AV_ROUND_UP));
  p.cdFrames = cdFramesOf(samples, codec->sample_rate);
  p.decodable = p.cdFrames > 0;
  if (!p.decodable) p.problem = "it holds no sound";
  return p;
}

bool isCdAudioWav(const fs::path& file) {
  const auto layout = wav::readLayout(file);
  return layout && wav::cdAudioProblem(*layout).empty();
}

Decoded decodeToCdWav(const fs::path& source, const fs::path& target,
                      const std::function<bool()>& keepGoing) {
  Decoded result;
  const auto fail = [&](std::string why) {
    std::error_code ec;
    fs::remove(target, ec);
    result.ok = false;
    result.error = std::move(why);
    return result;
  };
  Input in = openInput(source, keepGoing, kDecodeTime);
  if (!in.problem.empty()) return fail(in.problem);
  AVCodecContext* codec = in.codec.get();
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) return fail("cannot write " + target.string());
  out.write(wav::canonicalHeader(0).data(), wav::kCanonicalHeaderBytes);

  std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
  CdSamples samples;
  std::vector<std::int16_t> stereo;
  std::uint64_t written = 0, packets = 0, broken = 0;
  bool failed = false;
  const auto flushOut = [&] {
    out.write(reinterpret_cast<const char*>(stereo.data()),
              static_cast<std::streamsize>(stereo.size() * sizeof(std::int16_t)));
    written += stereo.size() / 2;
    stereo.clear();
  };
  const auto drain = [&] {
    while (!failed && avcodec_receive_frame(codec, frame.get()) >= 0)
      failed = !samples.convert(frame.get(), stereo);
  };
  in.bounds->soundReadTo();
  while (!failed && written <= kMostFrames && av_read_frame(in.format.get(), packet.get()) >= 0 &&
         !in.bounds->tailCut) {
    if (packet->stream_index == in.stream->index) {
      in.bounds->soundReadTo();
      ++packets;
      // A packet the decoder refuses is left out, as players do; a file
      // made mostly of them is damaged.
      if (avcodec_send_packet(codec, packet.get()) < 0) ++broken;
      drain();
      flushOut();
    }
    av_packet_unref(packet.get());
  }
  if (const std::string why = in.bounds->why(); !why.empty()) return fail(why);
  if (failed) return fail("its sound cannot be converted to CD audio");
  if (written > kMostFrames) return fail("it plays longer than an audio CD holds (80 minutes)");
  avcodec_send_packet(codec, nullptr);
  drain();
  if (!failed) failed = !samples.convert(nullptr, stereo);
  flushOut();
  if (failed) return fail("its sound cannot be converted to CD audio");
  if (written == 0 || broken * 2 > packets)
    return fail("its sound cannot be decoded: it is damaged or protected");

  // The resampler's tail never makes the track longer than its sound.
  const std::uint64_t frames = std::min(written, samples.limit());
  out.seekp(0);
  out.write(wav::canonicalHeader(static_cast<std::uint32_t>(frames * 4)).data(),
            wav::kCanonicalHeaderBytes);
  out.close();
  if (!out) return fail("cannot write " + target.string());
  std::error_code ec;
  if (frames < written) fs::resize_file(target, wav::kCanonicalHeaderBytes + frames * 4, ec);
  if (ec) return fail("cannot write " + target.string());
  result.ok = true;
  result.cdFrames = frames;
  return result;
}

}  // namespace audiodecode
