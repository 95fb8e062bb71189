// A textured vertex: position by projection, vertex alpha × alpha.
#include "Vertex.hlsli"

struct Output {
    float4 position : SV_Position;
    float2 uv : TEXCOORD;
    float alpha : COLOR;
};

Output main(float4 position : POSITION, float2 uv : TEXUV, float vertexAlpha : COLOR) {
    Output o;
    o.position = mul(projection, position);
    o.uv = uv;
    o.alpha = vertexAlpha * alpha;
    return o;
}
