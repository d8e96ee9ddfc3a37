#!/usr/bin/env python3
"""Writes the seed inputs of the chunk-walk fuzzer into seeds/ beside this script.

Small crafted WAV files, each a different path through the walk, so the fuzzer starts from the
shapes that matter instead of having to discover "RIFF", "WAVE" and the chunk ids on its own.
Run it again after changing a seed; the files it writes are committed.
"""
import pathlib
import struct

PCM_MONO_16K = struct.pack("<HHIIHH", 1, 1, 16000, 32000, 2, 16)
PCM_STEREO_44K = struct.pack("<HHIIHH", 1, 2, 44100, 176400, 4, 16)
SAMPLES = bytes(range(64))


def chunk(cid, payload, size=None):
    return cid + struct.pack("<I", len(payload) if size is None else size) + payload


def riff(chunks, size=None):
    body = b"WAVE" + chunks
    return b"RIFF" + struct.pack("<I", len(body) if size is None else size) + body


TAG = chunk(b"IART", b"MP3 - Artist: Unknown Artist\0")
SEEDS = {
    # The asset's layout in miniature: fmt, fact, data, then a LIST chunk behind the data.
    "asset_layout": riff(chunk(b"fmt ", PCM_MONO_16K) + chunk(b"fact", struct.pack("<I", 32))
                         + chunk(b"data", SAMPLES) + chunk(b"LIST", b"INFO" + TAG)),
    "data_first": riff(chunk(b"data", SAMPLES) + chunk(b"fmt ", PCM_MONO_16K)),
    "odd_chunk": riff(chunk(b"fmt ", PCM_MONO_16K) + chunk(b"junk", b"xyz") + chunk(b"data", SAMPLES)),
    "two_formats": riff(chunk(b"fmt ", PCM_STEREO_44K) + chunk(b"fmt ", PCM_MONO_16K)
                        + chunk(b"data", SAMPLES) + chunk(b"data", b"WXYZ")),
    "data_past_end": riff(chunk(b"fmt ", PCM_MONO_16K) + chunk(b"data", SAMPLES, 1000)),
    "riff_size_short": riff(chunk(b"fmt ", PCM_MONO_16K) + chunk(b"data", SAMPLES), 4 + 24),
    "huge_chunk": riff(chunk(b"fmt ", PCM_MONO_16K) + chunk(b"junk", b"", 0xFFFFFFF8)
                       + chunk(b"data", SAMPLES), 0xFFFFFFFF),
}

out = pathlib.Path(__file__).resolve().parent / "seeds"
out.mkdir(exist_ok=True)
for name, data in SEEDS.items():
    (out / f"{name}.wav").write_bytes(data)
