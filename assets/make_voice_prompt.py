#!/usr/bin/env python3
"""Makes voice_prompt.wav, the spoken help of Shift+Z, with espeak-ng's Mandarin voice.

    apt-get install espeak-ng && python3 assets/make_voice_prompt.py

The build only embeds the committed WAV; run this again only to change the words. The file is
PCM, mono, 16 kHz, 16-bit, exactly 757,952 samples long (speech, then silence), laid out as
RIFF: "fmt " (16 bytes), "fact", "data", then a LIST/INFO chunk of nine tags, 1,516,244 bytes.
"""

import io
import math
import os
import struct
import subprocess
import sys
import wave

RATE = 16000
FRAMES = 757_952
TEXT = (
    "欢迎使用 Kestad 侠盗车手罪恶都市外挂。进入游戏以后按下热键即可。"
    "按住 Ctrl 键：F1 补满血量，F2 人物加速，F3 天气超好，F4 清空所有星星，F5 增加两个星星，"
    "F6 附近车辆爆炸，F7 四轮汽车下水，F8 购买变态武器，F9 购买坦克，F10 购买豪华轿车。"
    "按住 Shift 键：X 开关抗打模式，C 开关屠杀模式，Z 播放这段语音提示。"
    "在坦克VS飞机页面，可以把坦克变成飞机。祝你玩得开心。"
)
# Fast enough that the words fit the fixed length with a short silence behind them.
SPEED = 210
LEAD_IN = RATE // 5
# The INFO chunk's nine tags; their texts are padded so the tag sub-chunks take 272 bytes.
INFO_BYTES = 272
TAGS = [
    ("IART", "Kestad"),
    ("IPRD", "Kestad VC trainer"),
    ("ISBJ", "Hotkey help"),
    ("ISRC", "espeak-ng cmn"),
    ("INAM", "Voice prompt"),
    ("ICOP", "Kestad"),
    ("ICRD", "2026"),
    ("ICMT", "Spoken description of the hotkeys"),
    ("IGNR", "Speech"),
]


def speak(text):
    out = subprocess.run(
        ["espeak-ng", "-v", "cmn", "-s", str(SPEED), "--stdout", text],
        check=True, capture_output=True).stdout
    with wave.open(io.BytesIO(out)) as w:
        if w.getnchannels() != 1 or w.getsampwidth() != 2:
            sys.exit("espeak-ng gave an unexpected format")
        rate = w.getframerate()
        raw = w.readframes(w.getnframes())
    return rate, list(struct.unpack(f"<{len(raw) // 2}h", raw))


def resample(samples, src, dst, half_width=16):
    """Windowed-sinc resampling; the low-pass sits below the lower Nyquist frequency."""
    ratio = dst / src
    cutoff = min(1.0, ratio) * 0.9
    n_out = int(len(samples) * ratio)
    out = []
    for i in range(n_out):
        t = i / ratio
        centre = int(t)
        acc = 0.0
        for k in range(centre - half_width + 1, centre + half_width + 1):
            if 0 <= k < len(samples):
                x = t - k
                window = 0.5 + 0.5 * math.cos(math.pi * x / half_width)
                s = cutoff * (math.sin(math.pi * cutoff * x) / (math.pi * cutoff * x) if x else 1.0)
                acc += samples[k] * s * window
        out.append(max(-32768, min(32767, round(acc))))
    return out


def chunk(cid, payload):
    return cid.encode("ascii") + struct.pack("<I", len(payload)) + payload


def info_chunk():
    texts = [[cid, text.encode("ascii") + b"\0"] for cid, text in TAGS]
    # Each sub-chunk is padded to an even length; the pad byte is not counted in its size.
    used = sum(8 + len(t) + len(t) % 2 for _, t in texts)
    if used > INFO_BYTES:
        sys.exit("tag texts too long")
    texts[-1][1] += b"\0" * (INFO_BYTES - used)
    return chunk("LIST", b"INFO" + b"".join(
        chunk(cid, t) + b"\0" * (len(t) % 2) for cid, t in texts))


def main():
    src_rate, speech = speak(TEXT)
    # Resampling overshoots espeak-ng's near-full-scale peaks; keep headroom rather than clip.
    speech = resample([round(x * 0.8) for x in speech], src_rate, RATE)
    if LEAD_IN + len(speech) > FRAMES:
        sys.exit(f"speech of {len(speech) / RATE:.2f} s does not fit; raise SPEED")
    frames = [0] * LEAD_IN + speech
    frames += [0] * (FRAMES - len(frames))
    samples = struct.pack(f"<{FRAMES}h", *frames)

    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    body = (b"WAVE" + chunk("fmt ", fmt) + chunk("fact", struct.pack("<I", FRAMES))
            + chunk("data", samples) + info_chunk())
    wav = b"RIFF" + struct.pack("<I", len(body)) + body
    assert len(wav) == 1_516_244, len(wav)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "voice_prompt.wav")
    with open(path, "wb") as f:
        f.write(wav)
    print(f"{path}: {len(wav)} bytes, speech {len(speech) / RATE:.2f} s of {FRAMES / RATE:.3f} s")


if __name__ == "__main__":
    main()
