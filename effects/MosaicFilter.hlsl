// モザイク: the block means of the reduced image spread over the blocks' pixels, optionally with a bevel:
// the last row and column of a block darker, the first lighter.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);

cbuffer Constant : register(b0) {
    float2 offset;  // from a pixel centre to the grid: n minus the grid's origin
    float length;   // the block size
};

int2 blockOf(float2 centre) { return int2(trunc((centre + offset) / length)); }

float4 expand(float4 position : SV_Position) : SV_Target0 { return loadTexel(texture0, blockOf(position.xy)); }

float4 expandTiles(float4 position : SV_Position) : SV_Target0 {
    int2 block = blockOf(position.xy);
    float4 c = loadTexel(texture0, block);
    bool lastOfBlock =
        blockOf(position.xy + float2(1, 0)).x != block.x || blockOf(position.xy + float2(0, 1)).y != block.y;
    bool firstOfBlock =
        blockOf(position.xy - float2(1, 0)).x != block.x || blockOf(position.xy - float2(0, 1)).y != block.y;
    if (lastOfBlock) c.rgb *= 0.75;
    else if (firstOfBlock) c.rgb *= 1.25;
    return c;
}
