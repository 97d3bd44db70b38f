ardour {
    ["type"]    = "dsp",
    name        = "KUVARO test notes",
    category    = "Utility",
    license     = "GPL-2.0-or-later",
    description = [[Plays notes 60 to 64 in turn, a quarter of a second each, for the LV2 export test.]]
}

function dsp_ioconfig ()
    return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 }, }
end

local played = 0
local rate = 48000

function dsp_init (sample_rate)
    rate = sample_rate
end

function dsp_run (_, _, n_samples)
    local step = math.floor(rate / 4)
    local count = 1
    for offset = 0, n_samples - 1 do
        local at = played + offset
        if at % step == 0 then
            local note = 60 + (at // step) % 5
            midiout[count] = { time = offset + 1, data = { 0x90, note, 100 } }
            count = count + 1
        elseif at % step == step - 1 then
            local note = 60 + (at // step) % 5
            midiout[count] = { time = offset + 1, data = { 0x80, note, 0 } }
            count = count + 1
        end
    end
    played = played + n_samples
end
