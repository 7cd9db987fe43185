"""End-to-end tests of the game's sound through a real sound server, started
for each test in private folders (see sound_server.py), with SDL left to
choose its own audio driver, as on a player's desktop: what the game plays
is recorded from the server's null sink.

    sound_test.py <path to murkhollow> <test name>
    sound_test.py --list
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "helpers"))
from cases import main, named
from game import Game, program_folder
from sessions import Session
from playing import TRACKS, assert_exits_cleanly
from sound_server import LOUD, PipeWire, PulseAudio, private_env, rms
from view import RED, TEXT_ROWS, YELLOW

LOST = "Sound output lost: the music resumes when it is back"
# The game's limit on a sound server's answer at start-up.
OPEN_LIMIT = 5.0


def music_line(colour):
    top = TEXT_ROWS["music"]
    return lambda p: p.count(colour, 20, top, 700, top + 30) >= 20


def start_game(session, server, binary):
    """The game, with both tracks beside it, playing the level-1 track."""
    folder = program_folder(session, binary,
                            [os.path.join(os.path.dirname(binary), t) for t in TRACKS])
    game = Game(session, os.path.join(folder, "murkhollow"), server.game_env())
    line = game.wait_for(lambda l: not l.startswith("FPS: "))
    assert line.startswith("Playing music: " + folder + "/"), line
    return game, line


def said_after(game, want, since, timeout, between=("FPS: ",)):
    """The game's next line but for those that start with `between` (its
    frames' lines, unless told), which must be `want`: how long after
    `since` it came."""
    line = game.wait_for(lambda l: not l.startswith(between), timeout)
    assert line == want, "%r, not %r" % (line, want)
    return game.stamps[game.cursor - 1] - since


def assert_heard(server, what):
    recorder = server.recorder()
    try:
        samples = recorder.read(1.0)
    finally:
        recorder.stop()
    level = rms(samples)
    assert level > LOUD, "%s: the sink's monitor is near silent (RMS %.4f)" % (what, level)
    return level


def check_music(binary, server_type):
    with Session() as session:
        server = server_type(session)
        game, _ = start_game(session, server, binary)
        level = assert_heard(server, "the level-1 track")
        game.wait_for_picture(music_line(YELLOW), what="Playing: in yellow")
        if server_type is PipeWire:
            # SDL 2's choice, through PipeWire's PulseAudio service, on every
            # SDL: SDL 3 alone would take PipeWire's own driver.
            assert server.stream_apis() == ["pipewire-pulse"], server.stream_apis()
        print("RMS of the music through %s: %.3f" % (server.NAME, level))
        assert_exits_cleanly(game)


def check_restart(binary, server_type):
    """The server killed mid-game and started again: the game says the output
    is lost, goes on (frames and keys) while it is away, and plays the level's
    track again once it is back."""
    with Session() as session:
        server = server_type(session)
        game, playing = start_game(session, server, binary)
        assert_heard(server, "before the server goes")
        game.window()

        killed = time.monotonic()
        server.kill()
        print("lost after %.2f s" % said_after(game, LOST, killed, 10.0))
        game.wait_for_picture(music_line(RED), what="the loss in red on the music line")

        # Three seconds of outage: W still walks, every frame still comes.
        first = len(game.lines)
        game.key_down("w")
        for _ in range(20):
            game.wait_for(lambda l: l.startswith("Player pos: "))
        game.key_up("w")
        while time.monotonic() - killed < 3.0:
            game.frames(1)
        outage = game.lines[first:]
        stamps = [t for l, t in zip(outage, game.stamps[first:]) if l.startswith("FPS: ")]
        rate = (len(stamps) - 1) / (stamps[-1] - stamps[0])
        gap = max(b - a for a, b in zip(stamps, stamps[1:]))
        print("during the outage: %.1f frames per second over %.1f s, longest gap %.0f ms"
              % (rate, stamps[-1] - stamps[0], gap * 1000))
        assert gap < 0.5, "frames stopped for %.2f s while the server was away" % gap
        assert "Playing music: " not in " ".join(outage), "music while the server is away"

        back = time.monotonic()
        server.start()
        serving = time.monotonic()
        recorder = server.recorder()
        try:
            heard = recorder.until_loud(10.0, level=LOUD)
        finally:
            recorder.stop()
        playing_again = said_after(game, playing, back, 10.0,
                                   between=("FPS: ", "W pressed", "Player pos: "))
        print("from the server's start (answering after %.2f s): \"Playing music:\" after "
              "%.2f s, sound after %.2f s" % (serving - back, playing_again, heard - back))
        game.wait_for_picture(music_line(YELLOW), what="Playing: in yellow again")
        assert len(server.streams()) == 1, "streams: %r" % server.streams()
        assert_exits_cleanly(game)


def test_quit_while_away(binary):
    """Closed while the server is away, the game ends promptly and cleanly,
    though its sound thread is stuck waiting on the server's socket, which a
    desktop keeps for the server while it is away."""
    with Session() as session:
        server = PipeWire(session)
        game, _ = start_game(session, server, binary)
        killed = time.monotonic()
        server.kill()
        print("lost after %.2f s" % said_after(game, LOST, killed, 10.0))
        game.frames(30)
        started = time.monotonic()
        assert_exits_cleanly(game)
        print("ended %.2f s after SIGTERM" % (time.monotonic() - started))


def test_frozen_mid_game(binary):
    """A server stopped mid-game keeps its sockets and answers nothing: SDL
    says nothing either, but the mixer is asked for no more sound, and after
    the game's limit on that the output counts as lost. Once the server
    answers again, the level's track plays again."""
    with Session() as session:
        server = PipeWire(session)
        game, playing = start_game(session, server, binary)
        assert_heard(server, "before the server stops")

        frozen = time.monotonic()
        server.freeze()
        print("lost %.2f s after the server stopped" % said_after(game, LOST, frozen, 15.0))
        game.wait_for_picture(music_line(RED), what="the loss in red on the music line")

        thawed = time.monotonic()
        server.thaw()
        print("\"Playing music:\" %.2f s after the server went on"
              % said_after(game, playing, thawed, 10.0))
        assert_heard(server, "once the server answers again")
        assert len(server.streams()) == 1, "streams: %r" % server.streams()
        assert_exits_cleanly(game)


def test_quit_while_frozen(binary):
    """Closed while the server is stopped, the game ends promptly and
    cleanly, though SDL's audio thread, which closing the output waits for,
    waits on the server."""
    with Session() as session:
        server = PipeWire(session)
        game, _ = start_game(session, server, binary)
        assert_heard(server, "before the server stops")
        server.freeze()
        game.frames(30)
        started = time.monotonic()
        assert_exits_cleanly(game)
        print("ended %.2f s after SIGTERM" % (time.monotonic() - started))
        server.thaw()


def test_music(binary):
    check_music(binary, PipeWire)


def test_restart(binary):
    check_restart(binary, PipeWire)


def test_music_pulseaudio(binary):
    check_music(binary, PulseAudio)


def test_restart_pulseaudio(binary):
    check_restart(binary, PulseAudio)


def start_alone(session, binary, env):
    """The game run until it ends by itself: its status, standard error lines
    and how long it took."""
    started = time.monotonic()
    proc = session.spawn([binary], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         text=True)
    try:
        out, err = proc.communicate(timeout=OPEN_LIMIT + 20)
    except subprocess.TimeoutExpired:
        raise AssertionError("the game did not end within %.0f s" % (OPEN_LIMIT + 20))
    assert "FPS: " not in out, "frames ran"
    return proc.returncode, err.splitlines(), time.monotonic() - started


def test_frozen_server(binary):
    """A server that is stopped, not dead, answers nothing: the game gives up
    after its limit with one line, where SDL alone would wait for ever."""
    with Session() as session:
        server = PipeWire(session)
        server.freeze()
        status, errors, seconds = start_alone(session, binary, server.game_env())
        print("with a frozen server: status %r after %.1f s: %r" % (status, seconds, errors))
        assert status == 1, "exit status %r" % status
        assert errors == ["murkhollow: cannot open the audio output: the sound server did not "
                          "answer within 5 seconds"], errors
        assert seconds < OPEN_LIMIT + 5, "ended after %.1f s" % seconds
        server.thaw()


def test_no_server(binary):
    """No server and no card: one line in the game's words, not ALSA's."""
    if os.path.isdir("/dev/snd") and any(n.startswith("controlC") for n in os.listdir("/dev/snd")):
        print("this machine has a sound card: the case cannot be made here")
        raise SystemExit(77)
    with Session() as session:
        env = private_env(session.env(), session.folder(), session.folder(), session.folder())
        env.pop("SDL_AUDIODRIVER")
        status, errors, seconds = start_alone(session, binary, env)
        print("with no server and no card: status %r after %.1f s: %r" % (status, seconds, errors))
        assert status == 1, "exit status %r" % status
        assert errors == ["murkhollow: cannot open the audio output: no sound server or sound "
                          "card found"], errors


TESTS = named(globals())

if __name__ == "__main__":
    main(*sys.argv[1:], tests=TESTS)
