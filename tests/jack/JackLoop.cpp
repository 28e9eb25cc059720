// A JACK client pair of the suite's own: "player" plays a file into a client's inputs and
// "recorder" records that client's outputs, frame for frame from the cycle the playing starts in.
//   lowmancer-jack-loop CLIENT IN.f32 OUT.f32 SECONDS
// IN and OUT are raw stereo 32-bit float frames. The recording is as long as IN. SECONDS bounds the
// wait for the ports and for the recording; a failure says what it waited for.

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Shared by main and the two process callbacks. main sizes the vectors and sets the plain fields
// before activating the clients; after that, progress passes between threads only through the
// atomics.
struct Loop
{
    std::vector<float> input, output; // interleaved stereo
    std::size_t frames = 0;
    jack_port_t* playOut[2] = {};
    jack_port_t* recordIn[2] = {};
    jack_client_t* player = nullptr;
    std::atomic<bool> armed{false};
    std::atomic<bool> started{false};
    std::atomic<jack_nframes_t> startTime{0};
    // One past the last frame written, not a count of frames received.
    std::atomic<std::size_t> recorded{0};
};

// Sends silence until main arms the loop. The first cycle that sees the flag becomes frame 0 of
// the file, and silence follows once the file has ended.
int play(jack_nframes_t n, void* arg)
{
    auto& loop = *static_cast<Loop*>(arg);
    float* out[2] = {static_cast<float*>(jack_port_get_buffer(loop.playOut[0], n)),
                     static_cast<float*>(jack_port_get_buffer(loop.playOut[1], n))};
    const jack_nframes_t now = jack_last_frame_time(loop.player);
    if (loop.armed.load() && !loop.started.load())
    {
        // Stored before started, so that a callback which sees started also sees a valid
        // startTime.
        loop.startTime.store(now);
        loop.started.store(true);
    }
    for (jack_nframes_t i = 0; i < n; ++i)
    {
        // Until started, the frame is loop.frames, which the test below turns into silence.
        // Afterwards, with startTime 1000 and a cycle at 1256, i = 0 plays frame 256. The
        // subtraction is unsigned 32-bit, so it stays right when JACK's frame counter wraps.
        const std::size_t frame =
            loop.started.load() ? static_cast<std::size_t>(now - loop.startTime.load()) + i : loop.frames;
        for (int c = 0; c < 2; ++c)
            out[c][i] = frame < loop.frames ? loop.input[2 * frame + static_cast<std::size_t>(c)] : 0.0f;
    }
    return 0;
}

struct Recorder
{
    Loop* loop;
    jack_client_t* client;
};

// Places each cycle by its frame time instead of appending, so any delay in the client shows as a
// shift in the recording, and frames of a missed cycle keep their zeros.
int record(jack_nframes_t n, void* arg)
{
    auto& r = *static_cast<Recorder*>(arg);
    auto& loop = *r.loop;
    if (!loop.started.load())
        return 0;
    const float* in[2] = {static_cast<const float*>(jack_port_get_buffer(loop.recordIn[0], n)),
                          static_cast<const float*>(jack_port_get_buffer(loop.recordIn[1], n))};
    // The same cycle's frame time as the player's: the cycle's frames are the file's from there.
    const jack_nframes_t now = jack_last_frame_time(r.client);
    const std::size_t first = static_cast<std::size_t>(now - loop.startTime.load());
    std::size_t done = loop.recorded.load();
    for (jack_nframes_t i = 0; i < n; ++i)
    {
        const std::size_t frame = first + i;
        if (frame >= loop.frames)
            break;
        for (int c = 0; c < 2; ++c)
            loop.output[2 * frame + static_cast<std::size_t>(c)] = in[c][i];
        // With 600 frames and cycles of 256, the third cycle starts at 512, writes 512 to 599 and
        // leaves done at 600. Later cycles break at once and keep that value.
        done = frame + 1;
    }
    loop.recorded.store(done);
    return 0;
}

// Polls every 20 ms. The condition is tested before the clock, so one that already holds succeeds
// even with a wait of zero seconds.
bool waitFor(const char* what, double seconds, const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
        {
            std::fprintf(stderr, "lowmancer-jack-loop: waited %.0f s for %s\n", seconds, what);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr, "usage: lowmancer-jack-loop CLIENT IN.f32 OUT.f32 SECONDS\n");
        return 2;
    }
    const std::string client = argv[1];
    const double seconds = std::stod(argv[4]);
    Loop loop;
    {
        std::ifstream file(argv[2], std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
        // Rounds down to whole floats; up to three stray bytes at the end are dropped.
        loop.input.resize(bytes.size() / sizeof(float));
        std::memcpy(loop.input.data(), bytes.data(), loop.input.size() * sizeof(float));
    }
    loop.frames = loop.input.size() / 2;
    // Full size from the start, because the recording callback writes by index and must not
    // allocate on JACK's realtime thread.
    loop.output.assign(loop.input.size(), 0.0f);

    jack_status_t status;
    // JackNoStartServer makes the open fail when no server is running, instead of launching one.
    loop.player = jack_client_open("lowmancer-test-player", JackNoStartServer, &status);
    jack_client_t* recorderClient = jack_client_open("lowmancer-test-recorder", JackNoStartServer, &status);
    if (loop.player == nullptr || recorderClient == nullptr)
    {
        std::fprintf(stderr, "lowmancer-jack-loop: no JACK server to connect to\n");
        return 1;
    }
    Recorder recorder{&loop, recorderClient};
    for (int c = 0; c < 2; ++c)
    {
        const auto name = std::to_string(c + 1);
        loop.playOut[c] = jack_port_register(loop.player, ("out_" + name).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                             JackPortIsOutput, 0);
        loop.recordIn[c] = jack_port_register(recorderClient, ("in_" + name).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                              JackPortIsInput, 0);
    }
    // Callbacks may run as soon as a client is activated, so the ports, the buffers and the
    // recorder are all in place before this.
    jack_set_process_callback(loop.player, play, &loop);
    jack_set_process_callback(recorderClient, record, &recorder);
    if (jack_activate(loop.player) != 0 || jack_activate(recorderClient) != 0)
        return 1;

    const auto port = [&](const char* kind, int c)
    { return client + ":" + kind + "_" + std::to_string(c + 1); };
    // Looks for the second port of each pair, since port() counts from 0: port("in", 1) is
    // "CLIENT:in_2". A missing first port shows up as a failed connection below.
    if (!waitFor(("the ports of " + client).c_str(), seconds,
                 [&]
                 {
                     return jack_port_by_name(loop.player, port("in", 1).c_str()) != nullptr &&
                            jack_port_by_name(loop.player, port("out", 1).c_str()) != nullptr;
                 }))
        return 1;
    for (int c = 0; c < 2; ++c)
        if (jack_connect(loop.player, jack_port_name(loop.playOut[c]), port("in", c).c_str()) != 0 ||
            jack_connect(recorderClient, port("out", c).c_str(), jack_port_name(loop.recordIn[c])) != 0)
        {
            std::fprintf(stderr, "lowmancer-jack-loop: could not connect to %s\n", client.c_str());
            return 1;
        }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Armed only after the connections are made, so frame 0 already has its way through the client
    // to the recorder.
    loop.armed.store(true);
    if (!waitFor("the whole recording", seconds, [&] { return loop.recorded.load() >= loop.frames; }))
        return 1;
    // Closing ends the callbacks, which hold pointers to loop and recorder on this stack, before
    // the output is written and both go out of scope.
    jack_client_close(recorderClient);
    jack_client_close(loop.player);

    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(loop.output.data()),
              static_cast<std::streamsize>(loop.output.size() * sizeof(float)));
    return out ? 0 : 1;
}
