// The full-frame quad of the lighting pass: positions are clip coordinates, the normal field carries the
// ray towards the viewer of each corner.
struct Output {
    float4 position : SV_Position;
    float4 ray : NORMAL;
};

Output main(float4 position : POSITION, float4 normal : NORMAL, float2 uv : TEXCOORD, float vertexAlpha : COLOR) {
    Output o;
    o.position = position;
    o.ray = normal;
    return o;
}
